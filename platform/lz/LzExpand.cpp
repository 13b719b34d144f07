/*
 * Implements the LZ open, copy and close calls on top of the handle table. Opening picks a source
 * or a destination by the style bits, fills the OFSTRUCT whether that worked or not, and then
 * registers the file. Copying is left to Copier, and closing takes the handle out of the table
 * before the file is closed.
 */
#include "platform/lz/LzExpand.h"

#include "platform/kernel/File.h"
#include "platform/kernel/PathResolution.h"
#include "platform/lz/Copier.h"
#include "platform/lz/HandleTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::lz {

namespace {

using kernel::WinError;

// Sharing bits are masked off before the style is judged, so they neither change nor refuse an
// open.
constexpr std::uint16_t kShareFlags = 0x0070;
constexpr std::uint16_t kAccessFlags = OF_WRITE | OF_READWRITE;

// The name a file has on the distribution disks when it is stored compressed, as the
// system's LZOpenFile forms it: the extension's third character becomes "_" (one is
// added to a shorter extension, "._" to a name without one).
std::string CompressedName(const std::string& path) {
    // Dots in directory names must not count as an extension, so the search for one starts after
    // the last separator or colon.
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (kernel::IsPathSeparator(path[i]) || path[i] == ':') nameStart = i + 1;
    }
    const std::size_t dot = path.find('.', nameStart);
    if (dot == std::string::npos) return path + "._";
    // "SETUP.EXE" has three characters after the dot and becomes "SETUP.EX_"; "MAIN.C" has one and
    // becomes "MAIN.C_".
    if (path.size() - dot - 1 < 3) return path + "_";
    std::string name = path;
    name.back() = '_';
    return name;
}

void Record(OFSTRUCT& of, const std::string& windowsPath, WinError error) {
    of = OFSTRUCT{};
    of.cBytes = sizeof(OFSTRUCT);
    of.nErrCode = static_cast<std::uint16_t>(error);
    std::string full = windowsPath;
    if (auto parts = kernel::ParseWindowsPath(windowsPath)) {
        full = parts->ToString();
        of.fFixedDisk = kernel::ToUpperAscii(parts->drive) == 'C' ? 1 : 0;
    }
    // A longer path is cut, so that the terminating zero fits.
    const std::size_t length = std::min(full.size(), sizeof of.szPathName - 1);
    std::memcpy(of.szPathName, full.data(), length);
    of.szPathName[length] = '\0';
}

kernel::Result<std::shared_ptr<LzFile>> OpenSource(std::string& path) {
    using R = kernel::Result<std::shared_ptr<LzFile>>;
    auto file = kernel::File::Create(path, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    // Only a missing file leads to the compressed name; a refused or shared one keeps its error.
    // When the second open fails too, the first error is the one reported.
    if (!file && file.Error() == kernel::ERROR_FILE_NOT_FOUND) {
        std::string compressed = CompressedName(path);
        auto other = kernel::File::Create(compressed, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
        if (other) {
            // The caller's path changes too, so that the OFSTRUCT names the file really opened.
            path = compressed;
            file = std::move(other);
        }
    }
    if (!file) return R::Failure(file.Error());
    return std::make_shared<LzFile>(std::move(*file));
}

kernel::Result<std::shared_ptr<LzFile>> OpenDestination(const std::string& path) {
    using R = kernel::Result<std::shared_ptr<LzFile>>;
    auto destination = kernel::FileReplacement::Begin(path);
    if (!destination) return R::Failure(destination.Error());
    return std::make_shared<LzFile>(std::move(*destination));
}

}  // namespace

int LZOpenFileA(const std::string& windowsPath, OFSTRUCT* of, std::uint16_t style) {
    OFSTRUCT scratch;
    OFSTRUCT& record = of != nullptr ? *of : scratch;
    const std::uint16_t mode = style & ~kShareFlags;
    std::string path = windowsPath;
    // This error stands when neither branch below accepts the style.
    kernel::Result<std::shared_ptr<LzFile>> file =
        kernel::Result<std::shared_ptr<LzFile>>::Failure(kernel::ERROR_INVALID_PARAMETER);
    // OF_CREATE may come with OF_WRITE or OF_READWRITE but not with both, nor with any other bit.
    // Without OF_CREATE only plain OF_READ is accepted.
    if ((mode & OF_CREATE) != 0 && (mode & ~(OF_CREATE | kAccessFlags)) == 0 && (mode & kAccessFlags) != kAccessFlags)
        file = OpenDestination(path);
    else if (mode == OF_READ)
        file = OpenSource(path);
    Record(record, path, file.Error());
    if (!file) return HFILE_ERROR;
    const int handle = HandleTable::Instance().Add(std::move(*file));
    if (handle < 0) {
        // The file goes again (a destination's temporary file with it).
        record.nErrCode = kernel::ERROR_TOO_MANY_OPEN_FILES;
        return LZERROR_GLOBALLOC;
    }
    return handle;
}

// The empty control has no stop token and no progress counter; only closing one of the handles can
// cancel this copy.
std::int32_t LZCopy(int source, int destination) { return Copier::Run(source, destination, CopyControl{}); }

void LZClose(int handle) {
    // Unknown or already closed handles are ignored. Removal comes first, so no new copy can find
    // a file that is being closed.
    if (auto file = HandleTable::Instance().Remove(handle)) file->Close();
}

void CloseLzFiles() {
    for (auto& file : HandleTable::Instance().RemoveAll()) file->Close();
}

}  // namespace platform::lz
