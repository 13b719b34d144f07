/*
 * Reads a whole file into a string in blocks of 64 KiB, passing on the error of a failed open or
 * read.
 */
#include "platform/profile/FileBytes.h"

#include "platform/kernel/File.h"

namespace platform::profile {

kernel::Result<std::string> ReadFileBytes(const std::string& windowsPath) {
    using R = kernel::Result<std::string>;
    auto file = kernel::File::Create(windowsPath, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!file) return R::Failure(file.Error());
    std::string bytes;
    char block[65536];
    for (;;) {
        auto read = file->Read(block, sizeof block);
        if (!read) return R::Failure(read.Error());
        bytes.append(block, *read);
        // A file of exactly 65536 bytes takes a second read, which gives 0 and ends the loop.
        if (*read < sizeof block) break;
    }
    return bytes;
}

}  // namespace platform::profile
