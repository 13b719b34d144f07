// WININIT.INI's [Rename] section read line by line.
#include "platform/kernel/PendingRenames.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/System.h"

namespace platform::kernel {

namespace {

// The next line of the text without its end; CR LF, LF and a lone CR all end a line,
// as the profile functions accept files from any system.
std::string_view NextLine(std::string_view& text) {
    std::size_t end = text.find_first_of("\r\n");
    // Without a line end the position is npos, and substr then takes the whole rest.
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
        text = {};
    } else {
        // CR LF is taken off as one end: "a\r\nb" loses 3 characters and leaves "b". At the end of
        // the text compare sees fewer than 2 characters, so a last CR counts alone.
        bool crLf = text.compare(end, 2, "\r\n") == 0;
        text.remove_prefix(end + (crLf ? 2 : 1));
    }
    return line;
}

}  // namespace

bool PendingRename::IsDeletion() const { return EqualsIgnoreCase(destination, "NUL"); }

std::string WininitPath() { return GetWindowsDirectory() + "\\WININIT.INI"; }

std::vector<PendingRename> ParsePendingRenames(std::string_view text) {
    std::vector<PendingRename> renames;
    bool inRename = false;
    while (!text.empty()) {
        std::string_view line = TrimBlanks(NextLine(text));
        // Empty lines must go first, since front() needs a character.
        if (line.empty() || line.front() == ';') continue;
        std::size_t close = line.find(']');
        if (line.front() == '[' && close != std::string_view::npos) {
            // For "[Rename]" the bracket closes at 7, so 6 characters from 1 are the name. Any
            // other section switches the flag off.
            inRename = EqualsIgnoreCase(TrimBlanks(line.substr(1, close - 1)), "Rename");
            continue;
        }
        std::size_t equals = line.find('=');
        if (!inRename || equals == std::string_view::npos) continue;
        // The first "=" divides the line, so a source may contain more of them.
        std::string_view destination = TrimBlanks(line.substr(0, equals));
        if (destination.empty()) continue;
        renames.push_back({std::string(destination), std::string(TrimBlanks(line.substr(equals + 1)))});
    }
    return renames;
}

Result<std::vector<PendingRename>> PendingRenames() {
    using R = Result<std::vector<PendingRename>>;
    auto bytes = ReadFileBytes(WininitPath());
    if (!bytes) {
        WinError error = bytes.Error();
        // Other errors are passed on, so an unreadable file is not mistaken for one without
        // renames.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::vector<PendingRename>{};
        return R::Failure(error);
    }
    return ParsePendingRenames(*bytes);
}

}  // namespace platform::kernel
