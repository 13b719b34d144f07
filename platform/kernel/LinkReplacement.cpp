/*
 * Reads symbolic links and repoints them by renaming a freshly made link over the old one,
 * skipping the work when the target already matches.
 */
#include "platform/kernel/LinkReplacement.h"

#include <cerrno>

#include <unistd.h>

namespace platform::kernel {

std::string LinkTarget(const std::filesystem::path& link) {
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // A completely filled buffer may hold a cut-off target, so it counts as unreadable.
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return {};
    return std::string(target, static_cast<std::size_t>(length));
}

int ReplaceLink(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (LinkTarget(link) == target.string()) return 0;
    std::filesystem::path temporary = link;
    temporary += ".new-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) == 0 && ::rename(temporary.c_str(), link.c_str()) == 0) return 0;
    // Saved before the cleanup, whose unlink can overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
}

}  // namespace platform::kernel
