#include "config/WriteFileCommand.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/RunState.h"
#include "platform/kernel/CrtFile.h"
#include "platform/kernel/FileBytes.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <optional>

namespace config {

using engine::CommandResult;
using engine::TokenPos;

namespace {

// What a standard file-open mode does to the file. The file is replaced in one step at
// the end instead of being changed in place, so that its old content survives a crash.
struct OpenMode {
    bool keepsOld = false;   // "a", "r+": the old content stays in front of or under the new
    bool appends = false;    // "a": writes go to the end
    bool mustExist = false;  // "r": a missing file cannot be opened
    bool writable = true;    // "r" without "+" opens for reading only: writes fail
    bool text = true;        // without "b" line feeds become CR LF
};

std::optional<OpenMode> ParseMode(const std::string& mode) {
    if (!platform::kernel::CrtFile::IsValidMode(mode)) return std::nullopt;
    OpenMode open;
    const bool plus = mode.find('+') != std::string::npos;
    open.text = mode.find('b') == std::string::npos;
    switch (mode[0]) {
    case 'r':
        open.mustExist = true;
        open.keepsOld = true;
        open.writable = plus;
        break;
    case 'a':
        open.keepsOld = true;
        open.appends = true;
        break;
    default: break;
    }
    return open;
}

// The lines of the block, up to ".." or the end of the script, as they go to the file.
std::string ReadBlock(bool text) {
    std::string bytes;
    engine::ScriptFile& script = *engine::CurrentRun()->script;
    while (std::optional<std::string> line = script.NextLine()) {
        // A leading "%" is dropped, so that a block can hold a line of ".." ("%.."), and
        // a line of nothing but "%" writes nothing.
        if (!line->empty() && (*line)[0] == '%') {
            line->erase(0, 1);
            if (line->empty()) continue;
        }
        bytes += *line;
        bytes += text ? "\r\n" : "\n";
    }
    return bytes;
}

// Replaces the file with what the mode would have left in it.
platform::kernel::WinError WriteBlock(const std::string& path, const OpenMode& mode,
                                      platform::kernel::FileReplacement& replacement, const std::string& block) {
    std::string old;
    if (mode.keepsOld) {
        auto bytes = platform::kernel::ReadFileBytes(path);
        if (bytes)
            old = std::move(*bytes);
        else if (bytes.Error() != platform::kernel::ERROR_FILE_NOT_FOUND)
            return bytes.Error();
    }
    if (mode.appends)
        old += block;
    else
        old.replace(0, std::min(old.size(), block.size()), block);
    replacement.Write(old);
    return replacement.Commit();
}

}  // namespace

CommandResult WriteFileCommand(TokenPos position) {
    if (!position->IsString()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    engine::Path path((position++)->text);
    std::string modeText = "wt";
    if (position->IsString()) modeText = (position++)->text;
    path.MakeDirectories(false);

    // The file is opened before the block is read, as the mode asks; nothing changes
    // on the disk until the whole block is there.
    const std::optional<OpenMode> mode = ParseMode(modeText);
    std::optional<platform::kernel::FileReplacement> replacement;
    bool opened = false;
    if (mode && !mode->writable) {
        opened = platform::kernel::CrtFile::Open(path.Text(), modeText).Ok();
    } else if (mode) {
        auto begun = platform::kernel::FileReplacement::Begin(path.Text());
        if (begun && (!mode->mustExist || platform::kernel::Stat(path.Text()).Ok())) {
            replacement = std::move(*begun);
            opened = true;
        }
    }
    if (!opened) {
        engine::ScriptError(resources::IDS_ERROR_OPENING_DESTINATION, {path.Text()});
        return CommandResult::Next(position);
    }

    const std::string block = ReadBlock(mode->text);
    // A file opened for reading only takes no writes; writefile does not check them.
    if (!replacement) return CommandResult::Next(position);
    if (const platform::kernel::WinError error = WriteBlock(path.Text(), *mode, *replacement, block))
        engine::LogPrint("Unable to write %s (error %u)\n", {path.Text(), error});
    return CommandResult::Next(position);
}

}  // namespace config
