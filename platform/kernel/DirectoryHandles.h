// Directories resolved once and held for the many names resolved in them: a copy run puts
// thousands of files into a few directories, and walking to the directory again for every
// file would cost more system calls than copying a small file does.
#pragma once

#include "platform/kernel/PathResolution.h"
#include "platform/kernel/WinError.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform::kernel {

// A held directory stays the one resolved while this object lives: a directory another
// program renames meanwhile is still written through its handle (inside the drives either
// way), one it removes is resolved again.
class DirectoryHandles {
public:
    // ResolvePath, from the held directory of the path's parent when there is one.
    [[nodiscard]] Result<ResolvedPath> Resolve(const std::string& windowsPath);
    // The same, making the missing directories on the way (ResolveMakingDirectories).
    [[nodiscard]] Result<ResolvedPath> ResolveMakingDirectories(const std::string& windowsPath);
    // Lets go of every directory held.
    void Clear() { held_.clear(); }

private:
    enum class Missing { Fail, Make };
    Result<ResolvedPath> ResolveHolding(const std::string& windowsPath, Missing missing);

    // By drive and the components above the last, as written.
    std::unordered_map<std::string, ResolvedDirectory> held_;
    std::uint64_t heldFor_ = 0;  // the machine's generation the handles belong to
};

}  // namespace platform::kernel
