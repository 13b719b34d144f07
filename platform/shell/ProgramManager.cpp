/*
 * Carries out Program Manager execute strings by making and removing folders and .lnk files under
 * the Start Menu's Programs folder. Execute has the string parsed and hands each well-formed
 * command to Run, which checks its name and argument count against kSyntax and calls the method
 * for it. An empty string coming back means success; any other text is the reason that Execute
 * puts in its report. CreateGroup and ShowGroup set currentGroup_, which AddItem and DeleteItem
 * need, so one of those two must have succeeded before an item can be added or deleted.
 */
#include "platform/shell/ProgramManager.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/ProgramSearch.h"
#include "platform/kernel/System.h"
#include "platform/shell/ShellLink.h"

#include <cerrno>
#include <cstdlib>
#include <optional>

namespace platform::shell {

using kernel::WinError;

namespace {

struct Syntax {
    std::string_view name;
    std::size_t minimum;
    std::size_t maximum;
};

// Run refuses counts outside these bounds, so the methods may read arguments[0] unchecked and need
// Field for later ones. An entry added here needs its branch in Run too, or the command does
// nothing and counts as carried out.
constexpr Syntax kSyntax[] = {
    {"AddItem", 1, 10},    {"CreateGroup", 1, 2}, {"DeleteGroup", 1, 2}, {"DeleteItem", 1, 1},
    {"ExitProgman", 0, 1}, {"Reload", 0, 1},      {"ReplaceItem", 1, 1}, {"ShowGroup", 1, 2},
};

// AddItem(CmdLine, Name, IconPath, IconIndex, xPos, yPos, DefDir, HotKey, fMinimize, fSeparateMemSpace)
enum AddItemField : std::size_t {
    // The values index the argument list, so their order must stay that of the AddItem call; the
    // last one also sizes the array of numbers in AddItem.
    kCommandLine,
    kName,
    kIconPath,
    kIconIndex,
    kX,
    kY,
    kDefaultDirectory,
    kHotKey,
    kMinimize,
    kSeparateMemorySpace
};

std::string SystemError(WinError error) { return "error " + std::to_string(error); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The reference points into arguments or to the shared empty string, so it must not outlive the
// vector. An argument left off the end thus reads the same as one given empty.
const std::string& Field(const std::vector<std::string>& arguments, std::size_t index) {
    static const std::string none;
    return index < arguments.size() ? arguments[index] : none;
}

// A decimal field; none when not given; false when it is not a number.
bool ReadNumber(const std::string& text, std::optional<long>& number) {
    if (text.empty()) return true;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise be
    // taken for one of this call.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole field must be used up: 12 is accepted, 12a and 0x10 are not, because reading stops
    // at the letter.
    if (errno != 0 || *end != '\0') return false;
    number = value;
    return true;
}

std::string ProgramsFolder() { return kernel::GetWindowsDirectory() + "\\Start Menu\\Programs"; }

// The group's folder, or none for a name that would leave the Programs folder or has an
// empty part. A group name may hold "\" for a group inside a group.
std::optional<std::string> GroupFolder(const std::string& name) {
    std::string folder = ProgramsFolder();
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        folder += "\\" + part;
        start = end + 1;
    }
    return folder;
}

bool IsFolder(const std::string& path) {
    auto attributes = kernel::GetFileAttributes(path);
    return attributes && (*attributes & kernel::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates the folder and the missing ones above it, from the Windows directory down.
[[nodiscard]] WinError MakeFolders(const std::string& folder) {
    const std::string windows = kernel::GetWindowsDirectory();
    // The folder must begin with the Windows directory, which is not created here. For
    // C:\WINDOWS\Start Menu\Programs\Games the loop creates C:\WINDOWS\Start Menu, then Programs
    // in it, then Games.
    std::size_t position = windows.size();
    while (position < folder.size()) {
        std::size_t end = folder.find('\\', position + 1);
        if (end == std::string::npos) end = folder.size();
        const std::string path = folder.substr(0, end);
        const WinError error = kernel::CreateDirectory(path);
        // A folder that is already there is no failure, but a file of that name is, since no
        // folder can be made below it.
        if (error != kernel::ERROR_SUCCESS && !(error == kernel::ERROR_ALREADY_EXISTS && IsFolder(path))) return error;
        position = end;
    }
    return kernel::ERROR_SUCCESS;
}

// Removes a folder with everything in it; a symbolic link is removed, not followed.
[[nodiscard]] WinError DeleteFolder(const std::string& folder) {
    kernel::FindHandle find;
    kernel::FindData data;
    for (WinError error = find.FindFirst(folder + "\\*", data); error == kernel::ERROR_SUCCESS;
         error = find.FindNext(data)) {
        // Without this skip the recursion would enter the folder itself and its parent.
        if (data.fileName == "." || data.fileName == "..") continue;
        const std::string path = folder + "\\" + data.fileName;
        const bool isFolder = (data.attributes & kernel::FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (data.attributes & kernel::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        WinError removed;
        if (isFolder && !isLink) {
            removed = DeleteFolder(path);
        } else if (isFolder) {
            removed = kernel::RemoveDirectory(path);
        } else {
            // A read-only link that stays read-only makes DeleteFile fail, which is reported.
            (void)kernel::SetFileAttributes(path, kernel::FILE_ATTRIBUTE_NORMAL);
            removed = kernel::DeleteFile(path);
        }
        // The first failure ends the work: what was removed before it stays removed, and the
        // folder remains with the rest.
        if (removed != kernel::ERROR_SUCCESS) return removed;
    }
    find.Close();
    return kernel::RemoveDirectory(folder);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

struct ItemCommand {
    std::string target;
    std::string arguments;
};

std::string TrimmedLeft(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return std::string(text);
}

// The program and its arguments in an item's command line: a quoted program as it is;
// else the shortest part up to a blank that names a program, as the system finds
// programs; else the part up to the first blank. A program found by a search becomes its
// full path.
ItemCommand SplitItemCommandLine(const std::string& commandLine) {
    const std::string line = TrimmedLeft(commandLine);
    if (!line.empty() && line.front() == '"') {
        const std::size_t close = line.find('"', 1);
        // With no closing quote, all that follows the opening one is the program, and there are no
        // arguments.
        if (close == std::string::npos) return {line.substr(1), {}};
        return {line.substr(1, close - 1), TrimmedLeft(line.substr(close + 1))};
    }
    // For C:\My Games\PLAY.EXE /s the parts tried are C:\My, then C:\My Games\PLAY.EXE; if the
    // second is found, /s is left as the arguments. The test of the character before end keeps a
    // run of blanks from trying the same program again with blanks attached.
    for (std::size_t end = 1; end <= line.size(); ++end) {
        if ((end == line.size() || IsBlank(line[end])) && !IsBlank(line[end - 1])) {
            if (auto found = kernel::FindProgram(line.substr(0, end))) return {*found, TrimmedLeft(line.substr(end))};
        }
    }
    // Nothing was found, but the item is still described, as a link's target need not exist. An
    // empty line gives an empty target.
    std::size_t blank = 0;
    while (blank < line.size() && !IsBlank(line[blank])) ++blank;
    return {line.substr(0, blank), TrimmedLeft(line.substr(blank))};
}

// The file name of the target without its extension, as Program Manager named items.
std::string DefaultItemName(const std::string& target) {
    const std::size_t separator = target.find_last_of("\\/:");
    std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
    // C:\MV\MV.EXE gives MV. A dot in first place does not start an extension, so the name .MV
    // stays whole rather than becoming empty.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The name becomes a single path part below the current group, so a separator in it would point to
// a file in another folder.
bool IsValidItemName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

}  // namespace

std::vector<std::string> ProgramManager::Execute(std::string_view commands) {
    std::vector<std::string> reports;
    // A failed command does not stop the loop; the next one works with the current group as it
    // then stands.
    for (const ProgmanCommand& command : ParseProgmanCommands(commands)) {
        const std::string reason = command.error.empty() ? Run(command) : command.error;
        if (!reason.empty()) reports.push_back("Program Manager ignored " + command.text + ": " + reason);
    }
    return reports;
}

std::string ProgramManager::Run(const ProgmanCommand& command) {
    const Syntax* syntax = nullptr;
    for (const Syntax& entry : kSyntax) {
        // Case is ignored here, but syntax points to the table's own spelling, so the exact
        // comparisons below also hold for a command written createGROUP.
        if (kernel::EqualsIgnoreCase(entry.name, command.name)) syntax = &entry;
    }
    if (syntax == nullptr) return "unknown command";
    const std::size_t count = command.arguments.size();
    if (count < syntax->minimum || count > syntax->maximum) return "wrong number of arguments";
    const Arguments& arguments = command.arguments;
    if (syntax->name == "CreateGroup") return CreateGroup(arguments);
    if (syntax->name == "ShowGroup") return ShowGroup(arguments);
    if (syntax->name == "AddItem") return AddItem(arguments);
    // ReplaceItem only deletes the old link; the new one comes from the AddItem that the caller
    // sends after it.
    if (syntax->name == "DeleteItem" || syntax->name == "ReplaceItem") return DeleteItem(arguments);
    if (syntax->name == "DeleteGroup") return DeleteGroup(arguments);
    // Reload and ExitProgman: the folders are always current, and the shell stays.
    return {};
}

std::string ProgramManager::CreateGroup(const Arguments& arguments) {
    // The second argument (a group file, or the common-group flag) has no meaning here.
    const std::optional<std::string> folder = GroupFolder(arguments[0]);
    if (!folder) return "invalid group name " + Quoted(arguments[0]);
    // Cleared before the folders are made, so that when this fails the items that follow are
    // refused instead of landing in the previous group.
    currentGroup_.clear();
    if (const WinError error = MakeFolders(*folder)) return SystemError(error);
    currentGroup_ = *folder;
    return {};
}

// The show command is checked but has no other effect. On failure the previous current group
// stays.
std::string ProgramManager::ShowGroup(const Arguments& arguments) {
    std::optional<long> showCommand;
    if (!ReadNumber(Field(arguments, 1), showCommand)) return "the show command is not a number";
    const std::optional<std::string> folder = GroupFolder(arguments[0]);
    if (!folder || !IsFolder(*folder)) return "no group " + Quoted(arguments[0]);
    currentGroup_ = *folder;
    return {};
}

std::string ProgramManager::AddItem(const Arguments& arguments) {
    // Indexed by field; the slots of the text fields stay unset. An unset number means the
    // argument was not given, which differs from a given 0.
    std::optional<long> numbers[kSeparateMemorySpace + 1];
    for (std::size_t field : {kIconIndex, kX, kY, kHotKey, kMinimize, kSeparateMemorySpace}) {
        if (!ReadNumber(Field(arguments, field), numbers[field]))
            return "field " + std::to_string(field + 1) + " is not a number";
    }
    const auto number = [&](std::size_t field) { return numbers[field]; };
    // The checks come before the link is built, so a refused command writes no file.
    if (currentGroup_.empty()) return "no current group";
    if (Field(arguments, kCommandLine).empty()) return "no command line";

    const ItemCommand item = SplitItemCommandLine(Field(arguments, kCommandLine));
    const std::string name = Field(arguments, kName).empty() ? DefaultItemName(item.target) : Field(arguments, kName);
    if (!IsValidItemName(name)) return "invalid item name " + Quoted(name);

    ShellLink link;
    link.SetPath(item.target);
    if (!item.arguments.empty()) link.SetArguments(item.arguments);
    const std::string& iconPath = Field(arguments, kIconPath);
    // An index without a path selects an icon in the program itself; a path without an index takes
    // icon 0. With neither, the link gets no icon location.
    if (!iconPath.empty() || number(kIconIndex))
        link.SetIconLocation(iconPath.empty() ? item.target : iconPath,
                             static_cast<std::int32_t>(number(kIconIndex).value_or(0)));
    if (!Field(arguments, kDefaultDirectory).empty()) link.SetWorkingDirectory(Field(arguments, kDefaultDirectory));
    if (number(kHotKey)) link.SetHotkey(static_cast<std::uint16_t>(*number(kHotKey)));
    if (number(kMinimize).value_or(0) != 0) link.SetShowCmd(SW_SHOWMINNOACTIVE);
    if (const WinError error = link.Save(currentGroup_ + "\\" + name + ".lnk")) return SystemError(error);
    return {};
}

std::string ProgramManager::DeleteItem(const Arguments& arguments) {
    if (currentGroup_.empty()) return "no current group";
    if (!IsValidItemName(arguments[0])) return "invalid item name " + Quoted(arguments[0]);
    const WinError error = kernel::DeleteFile(currentGroup_ + "\\" + arguments[0] + ".lnk");
    if (error == kernel::ERROR_FILE_NOT_FOUND) return "no item " + Quoted(arguments[0]);
    return error ? SystemError(error) : std::string();
}

std::string ProgramManager::DeleteGroup(const Arguments& arguments) {
    const std::optional<std::string> folder = GroupFolder(arguments[0]);
    if (!folder || !IsFolder(*folder)) return "no group " + Quoted(arguments[0]);
    // The error is held back until currentGroup_ has been looked at, since a removal that fails
    // midway may already have taken the current group's folder.
    const WinError error = DeleteFolder(*folder);
    // The current group goes with its folder, or with a folder around it.
    if (!IsFolder(currentGroup_)) currentGroup_.clear();
    return error ? SystemError(error) : std::string();
}

}  // namespace platform::shell
