/*
 * Carries out the script commands that compare texts or store a text in a variable. Each handler
 * checks the kinds of its tokens before it changes anything and answers a wrong one with a syntax
 * error. The setting commands then compute a value, store it through Variables() and return the
 * position after their last operand, where the caller expects the line to end. The conditional
 * ones hand the rest of the line to Dispatch instead, so a condition can stand before another
 * command, even another condition.
 */
#include "engine/StringCommands.h"

#include "engine/CommandMap.h"
#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "engine/Wildcard.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/Environment.h"
#include "platform/kernel/FileSystem.h"
#include "resources/ResourceIds.h"

namespace engine {

namespace {

namespace kernel = platform::kernel;

// The short form must fit a buffer of MAX_PATH characters with its terminating zero.
constexpr std::size_t kMaxPath = 260;
constexpr std::size_t kMaxSearchResult = 511;

// Both operands strings; the rest of the line runs as a command when the condition holds.
template <typename Condition>
CommandResult Conditional(TokenPos position, Condition holds) {
    if (!position[0].IsString() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    // A false condition must end with a code: Next would leave the unread command on the line, and
    // RunLine would report it as extra characters.
    if (!holds(position[0].text, position[1].text)) return CommandResult::Code(0);
    return Dispatch(position + 2);
}

bool SameText(const std::string& a, const std::string& b) { return kernel::EqualsIgnoreCase(a, b); }

// A variable word followed by one string: the common shape of the setting commands.
template <typename Transform>
CommandResult SetFromString(TokenPos position, Transform transform) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    Variables().SetVar(position[0].text, transform(position[1].text));
    return CommandResult::Next(position + 2);
}

// Directories have attributes as well, so they also count as existing.
bool FileExists(const std::string& windowsPath) { return kernel::GetFileAttributes(windowsPath).Ok(); }

std::string JoinSearchPath(const std::string& directory, const std::string& file) {
    if (directory.empty()) return file;
    // No separator is added after a colon, so "C:" and "a.txt" give "C:a.txt", while "C:\X" gives
    // "C:\X\a.txt".
    const char last = directory.back();
    if (last == '\\' || last == '/' || last == ':') return directory + file;
    return directory + "\\" + file;
}

std::string SearchEnvironment(const std::string& file, const std::string& variable) {
    const std::string current = kernel::GetCurrentDirectory();
    // The name as given is tried before the list, so a file in the current directory wins over the
    // variable's directories.
    if (FileExists(file)) return JoinSearchPath(current, file);
    const std::string list = kernel::GetEnvironmentVariable(variable).value_or("");
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further ";" the end is the list's size, and the next start, one past it, stops
        // the loop. "C:\A;;D:\B" is cut at 0, 5 and 6; the empty entry at 5 is skipped.
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string directory = list.substr(start, end - start);
        if (!directory.empty()) {
            const std::string candidate = JoinSearchPath(directory, file);
            if (FileExists(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

}  // namespace

CommandResult IfEqCommand(TokenPos position) { return Conditional(position, SameText); }

CommandResult IfNeqCommand(TokenPos position) {
    return Conditional(position, [](const std::string& a, const std::string& b) { return !SameText(a, b); });
}

// ifpat acts on a text that does not match, ifnpat on one that does.
CommandResult IfPatCommand(TokenPos position) {
    // The negation makes a matching text end the line with code 0.
    return Conditional(
        position, [](const std::string& text, const std::string& pattern) { return !WildcardMatch(text, pattern); });
}

CommandResult IfNpatCommand(TokenPos position) {
    return Conditional(
        position, [](const std::string& text, const std::string& pattern) { return WildcardMatch(text, pattern); });
}

CommandResult SetCommand(TokenPos position) {
    if (!position[0].IsWord()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    const std::string& variable = position[0].text;
    const Token& value = position[1];
    // Must come before the plain word case: set A *B copies the value of B, while the quoted "*B"
    // is a string and is stored as it stands.
    if (value.IsWord() && value.text.starts_with('*')) {
        Variables().SetVar(variable, Variables().GetVar(std::string_view(value.text).substr(1)));
    } else if (value.IsWord() || value.IsString()) {
        Variables().SetVar(variable, value.text);
    } else if (value.IsNumber()) {
        Variables().SetVarNumber(variable, value.number);
    } else {
        return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    return CommandResult::Next(position + 2);
}

CommandResult StrLwrCommand(TokenPos position) {
    return SetFromString(position, [](const std::string& text) { return kernel::ToLowerAscii(text); });
}

CommandResult StrUprCommand(TokenPos position) {
    return SetFromString(position, [](const std::string& text) { return kernel::ToUpperAscii(text); });
}

CommandResult ParsePathCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString() || !position[2].IsString()) {
        return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    // Path normalizes the text before the parts are taken, so "c:/a//b.txt" is read as
    // "c:\a\b.txt".
    Variables().SetVar(position[0].text, Path(position[1].text).SelectParts(position[2].text));
    return CommandResult::Next(position + 3);
}

CommandResult QualifyCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    TokenPos next = position + 2;
    std::string base;
    // The base is optional. A token that is not a string is left unread, so RunLine reports
    // anything but the line's end as extra characters.
    if (next->IsString()) {
        base = next->text;
        ++next;
    } else {
        base = Variables().GetVarById(resources::IDS_DST_NAME);
    }
    Path path(position[1].text);
    path.Qualify(base);
    Variables().SetVar(position[0].text, path.Text());
    return CommandResult::Next(next);
}

CommandResult ShortNameCommand(TokenPos position) {
    return SetFromString(position, [](const std::string& path) {
        const auto shortName = kernel::GetShortPathName(path);
        // A failed call or a result that is too long keeps the path as given: 259 characters still
        // fit with the terminating zero, 260 do not.
        if (!shortName || shortName->size() >= kMaxPath) return path;
        return *shortName;
    });
}

CommandResult SearchEnvCommand(TokenPos position) {
    if (!position[0].IsWord() || !position[1].IsString() || !(position[2].IsWord() || position[2].IsString())) {
        return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    }
    const std::string variable = kernel::CharUpper(position[2].text);
    // Comes before the search, because SearchEnvironment reads the environment and not the
    // script's variables.
    Variables().ExportVar(variable);
    std::string found = SearchEnvironment(position[1].text, variable);
    // An overlong result is cut without an error. A file that was not found stores an empty text,
    // which the script can test; the command itself succeeds either way.
    if (found.size() > kMaxSearchResult) found.resize(kMaxSearchResult);
    Variables().SetVar(position[0].text, found);
    return CommandResult::Next(position + 3);
}

}  // namespace engine
