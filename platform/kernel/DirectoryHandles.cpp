/*
 * Resolves paths from a kept handle of the parent directory when there is one. Both public methods
 * go through ResolveHolding and differ only in what happens to a missing parent. Without a usable
 * handle the path is resolved in full and its directory is then kept. The table has no lock, so
 * calls on one object must not overlap.
 */
#include "platform/kernel/DirectoryHandles.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/Machine.h"

namespace platform::kernel {

namespace {

// More directories than a copy run fills at once; past it the handles start again.
constexpr std::size_t kMaxHeld = 256;

// "C:\a\b.txt" gives the key "C\a", and a file in the root gives just "C".
std::string KeyOfParent(const WindowsPathParts& parts) {
    std::string key(1, parts.drive);
    for (std::size_t i = 0; i + 1 < parts.components.size(); ++i) {
        key += '\\';
        key += parts.components[i];
    }
    return key;
}

}  // namespace

Result<ResolvedPath> DirectoryHandles::Resolve(const std::string& windowsPath) {
    return ResolveHolding(windowsPath, Missing::Fail);
}

Result<ResolvedPath> DirectoryHandles::ResolveMakingDirectories(const std::string& windowsPath) {
    return ResolveHolding(windowsPath, Missing::Make);
}

Result<ResolvedPath> DirectoryHandles::ResolveHolding(const std::string& windowsPath, Missing missing) {
    auto parts = ParseWindowsPath(windowsPath);
    if (!parts) return Result<ResolvedPath>::Failure(parts.Error());
    // The root itself has no parent to look up or hold.
    if (parts->components.empty()) return ResolveParts(*parts);
    if (heldFor_ != Machine::Generation()) {
        held_.clear();
        heldFor_ = Machine::Generation();
    }
    const std::string key = KeyOfParent(*parts);
    if (auto held = held_.find(key); held != held_.end()) {
        auto resolved = ResolveIn(held->second, *parts);
        // Only this error can mean that the held directory is gone, so the full resolution below
        // gets a try, which in Make mode creates it again. Other errors are the answer.
        if (resolved || resolved.Error() != ERROR_PATH_NOT_FOUND) return resolved;
        held_.erase(held);
    }
    auto resolved =
        missing == Missing::Make ? platform::kernel::ResolveMakingDirectories(windowsPath) : ResolveParts(*parts);
    if (!resolved) return resolved;
    if (held_.size() >= kMaxHeld) held_.clear();
    held_.emplace(key, DirectoryOf(*resolved));
    return resolved;
}

}  // namespace platform::kernel
