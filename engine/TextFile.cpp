#include "engine/TextFile.h"

#include "platform/kernel/CrtFile.h"
#include "platform/kernel/FileReplacement.h"

#include <algorithm>

namespace engine {

namespace {
// The line buffer of the reader: 511 characters and the terminating zero.
constexpr std::size_t kLineBufferSize = 512;
}  // namespace

bool TextFile::Read(const std::string& path) {
    lines_.clear();
    auto file = platform::kernel::CrtFile::Open(path, "rt");
    if (!file) return false;
    while (auto piece = file->ReadLine(kLineBufferSize)) {
        std::string& line = *piece;
        // The line is a C string: it ends at its line feed or at a zero byte.
        const std::size_t end = std::min(line.find('\n'), line.find('\0'));
        if (end != std::string::npos) line.resize(end);
        lines_.push_back(std::move(line));
    }
    return true;
}

bool TextFile::Write(const std::string& path) const {
    // In text mode, each line ends in CR LF. The new text replaces the file in one step,
    // so that a kill while it is written leaves the old file, never a cut one.
    std::string text;
    for (const std::string& line : lines_) text += line + "\r\n";
    return platform::kernel::FileReplacement::Replace(path, text) == platform::kernel::ERROR_SUCCESS;
}

}  // namespace engine
