/*
 * Gathers a file of the machine into one string in 64 KiB blocks; File::Read comes back short only
 * at the end of the file, so a short block ends the loop.
 */
#include "platform/kernel/FileBytes.h"

#include "platform/kernel/File.h"

namespace platform::kernel {

Result<std::string> ReadFileBytes(const std::string& windowsPath) {
    using R = Result<std::string>;
    auto file = File::Create(windowsPath, GENERIC_READ, OPEN_EXISTING);
    if (!file) return R::Failure(file.Error());
    std::string bytes;
    char block[65536];
    for (;;) {
        auto read = file->Read(block, sizeof block);
        if (!read) return R::Failure(read.Error());
        bytes.append(block, *read);
        if (*read < sizeof block) break;
    }
    return bytes;
}

}  // namespace platform::kernel
