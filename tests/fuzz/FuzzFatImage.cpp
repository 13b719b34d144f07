// libFuzzer target: the FAT reader on arbitrary images. Every directory is walked and every
// file read, as mounting a drive does; since a cluster belongs to one file at most, all
// that is read together never exceeds the image.
#include "platform/diskimage/FatImage.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

using namespace platform::diskimage;
using platform::kernel::ERROR_SUCCESS;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryImageBytes bytes({data, size});
    auto fat = FatImage::Open(bytes);
    if (!fat) return 0;
    std::uint64_t total = 0;
    std::function<void(const FatEntry*, int)> walk = [&](const FatEntry* directory, int depth) {
        auto entries = (*fat)->ReadDirectory(directory);
        if (!entries) return;
        for (const FatEntry& entry : *entries) {
            Check(!entry.name.empty());
            if (entry.IsDirectory()) {
                if (depth < 64) walk(&entry, depth + 1);
                continue;
            }
            std::uint64_t read = 0;
            const WinError error = (*fat)->ReadFile(entry, [&](const char*, std::size_t n) {
                read += n;
                return true;
            });
            Check(read <= entry.size);
            Check(error != ERROR_SUCCESS || read == entry.size);
            total += read;
        }
    };
    walk(nullptr, 0);
    Check(total <= size);
    return 0;
}
