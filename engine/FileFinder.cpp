#include "engine/FileFinder.h"

#include "engine/Path.h"
#include "platform/kernel/FileSystem.h"

namespace engine {

namespace kernel = platform::kernel;

namespace {

// Plain files always; hidden, system and directory entries when the mask names one of
// their attributes.
bool AcceptedByMask(std::uint32_t attributes, std::uint32_t attributeMask) {
    constexpr std::uint32_t kSpecial =
        kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM | kernel::FILE_ATTRIBUTE_DIRECTORY;
    const std::uint32_t special = attributes & kSpecial;
    return special == 0 || (special & attributeMask) != 0;
}

}  // namespace

bool FileFinder::Accepted() const { return AcceptedByMask(data_.attributes, attributeMask_); }

kernel::Result<std::uint32_t> FileFinder::FindOne(const std::string& path, std::uint32_t attributeMask) {
    auto attributes = kernel::GetFileAttributes(path);
    if (attributes && !AcceptedByMask(*attributes, attributeMask))
        return kernel::Result<std::uint32_t>::Failure(kernel::ERROR_FILE_NOT_FOUND);
    return attributes;
}

std::uint32_t FileFinder::FindFirst() {
    handle_.Close();
    Path search(directory_);
    search.AppendComponent(pattern_);
    if (const kernel::WinError error = handle_.FindFirst(search.Text(), data_); error != 0) return error;
    return Accepted() ? 0 : FindNext();
}

std::uint32_t FileFinder::FindNext() {
    for (;;) {
        if (const kernel::WinError error = handle_.FindNext(data_); error != 0) return error;
        if (Accepted()) return 0;
    }
}

}  // namespace engine
