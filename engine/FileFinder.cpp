#include "engine/FileFinder.h"

#include "engine/Path.h"
#include "platform/kernel/FileSystem.h"

namespace engine {

namespace kernel = platform::kernel;

bool FileFinder::Accepted() const {
    constexpr std::uint32_t kSpecial =
        kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM | kernel::FILE_ATTRIBUTE_DIRECTORY;
    const std::uint32_t special = data_.attributes & kSpecial;
    return special == 0 || (special & attributeMask_) != 0;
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
