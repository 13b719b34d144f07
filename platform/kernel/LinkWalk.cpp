/*
 * Follows symbolic links one component at a time, holding every directory on the way open.
 * FollowLink reads a link and hands its target to WalkComponents, or to WalkAbsolute when it
 * starts with a slash; WalkComponents calls FollowLink again for links it meets. The hop count
 * travels inside WalkPosition, so it bounds this recursion across all branches. A false result
 * means the chain may not be followed, while a name missing inside the drives is a success with
 * exists false.
 */
#include "platform/kernel/LinkWalk.h"

#include "platform/kernel/DriveRoots.h"

#include <cerrno>
#include <climits>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {

namespace {

// As many hops as Linux follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// Empty and "." components vanish, but ".." stays: it must be applied to the directory really
// reached, which can differ from the textual parent once a link has been followed. "/a//./b/.."
// gives "a", "b", "..".
std::vector<std::string> SplitHostPath(std::string_view text) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view component = text.substr(start, end - start);
        if (!component.empty() && component != ".") components.emplace_back(component);
        start = end + 1;
    }
    return components;
}

bool WalkComponents(WalkPosition position, const std::vector<std::string>& components, std::size_t first,
                    LinkEnd& end);

// An absolute target: it must begin with the path of a drive root (the longest that
// matches), and is walked on from that root's handle.
bool WalkAbsolute(int hops, const std::vector<std::string>& components, LinkEnd& end) {
    std::size_t bestLength = 0;
    WalkPosition best;
    bool found = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        auto root = OpenDriveRoot(letter);
        if (!root) continue;
        const std::vector<std::string> rootComponents = SplitHostPath(root->canonical);
        // Roots longer than the target cannot contain it, and one no longer than the best found
        // adds nothing. With roots /m/c and /m/c/games, the target /m/c/games/x is walked from the
        // second, starting at component 3.
        if (rootComponents.size() > components.size() || (found && rootComponents.size() <= bestLength)) continue;
        bool prefix = true;
        for (std::size_t i = 0; i < rootComponents.size() && prefix; ++i)
            prefix = rootComponents[i] == components[i] && components[i] != "..";
        if (!prefix) continue;
        found = true;
        bestLength = rootComponents.size();
        // The walk restarts with the root as its only directory, so a later ".." from there goes
        // through ClimbAboveWalk.
        best.stack = {root->handle};
    }
    if (!found) return false;
    // The hops already made are carried over; starting from zero here would let a loop of absolute
    // links run on without end.
    best.hops = hops;
    return WalkComponents(std::move(best), components, bestLength, end);
}

// ".." above the first directory the walk holds: what follows is judged as the absolute
// path above that directory (where the kernel says it is now), which may lead into another
// drive or out of them.
bool ClimbAboveWalk(const WalkPosition& position, const std::vector<std::string>& components, std::size_t next,
                    LinkEnd& end) {
    const std::string procLink = "/proc/self/fd/" + std::to_string(position.stack.front()->Get());
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(procLink.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0 || buffer[0] != '/') return false;
    std::vector<std::string> absolute = SplitHostPath(std::string_view(buffer, static_cast<std::size_t>(length)));
    if (absolute.empty()) return false;  // above "/" there is nothing
    // Dropping the last component applies the "..": from /m/c with "x" left to walk, the path
    // judged is /m/x.
    absolute.pop_back();
    absolute.insert(absolute.end(), components.begin() + static_cast<std::ptrdiff_t>(next), components.end());
    return WalkAbsolute(position.hops, absolute, end);
}

bool WalkComponents(WalkPosition position, const std::vector<std::string>& components, std::size_t first,
                    LinkEnd& end) {
    for (std::size_t i = first; i < components.size(); ++i) {
        const std::string& component = components[i];
        const bool last = i + 1 == components.size();
        if (component == "..") {
            // Popping the only entry would leave the stack empty and Top() without a handle to
            // return.
            if (position.stack.size() == 1) return ClimbAboveWalk(position, components, i + 1, end);
            position.stack.pop_back();
            continue;
        }
        struct stat status {};
        // The status is that of the entry itself, so a link is recognised here and followed by
        // FollowLink, not by the kernel.
        if (::fstatat(position.Top()->Get(), component.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // Dangling inside the drives: opening it finds nothing.
            end = LinkEnd{std::move(position), component, {}, false};
            return true;
        }
        if (S_ISLNK(status.st_mode)) {
            LinkEnd hop;
            // The position is passed as a copy. Relative targets start from the directory that
            // holds the link, which is still the top of the stack.
            if (!FollowLink(position, component, hop)) return false;
            if (last) {
                end = std::move(hop);
                return true;
            }
            // More components follow, so the link has to lead to a directory; otherwise the path
            // ends here as one that does not exist.
            if (!hop.exists || !S_ISDIR(hop.status.st_mode)) {
                end = LinkEnd{std::move(hop.at), hop.name, {}, false};
                return true;
            }
            // The walk continues where the link led, with its stack and its raised hop count, so
            // ".." now means the parent of the target.
            position = std::move(hop.at);
            // With "." the top handle is already the directory itself, and there is nothing
            // further to open.
            if (hop.name != ".") {
                SharedFd child = OpenChildDirectory(position.Top()->Get(), hop.name, hop.status);
                if (!child) return false;
                position.stack.push_back(std::move(child));
            }
            continue;
        }
        if (last) {
            end = LinkEnd{std::move(position), component, status, true};
            return true;
        }
        // A path cannot go on through a file, so this also ends as a missing entry.
        if (!S_ISDIR(status.st_mode)) {
            end = LinkEnd{std::move(position), component, {}, false};
            return true;
        }
        SharedFd child = OpenChildDirectory(position.Top()->Get(), component, status);
        if (!child) return false;
        position.stack.push_back(std::move(child));
    }
    // The chain ends at a directory of the walk itself ("dir/..", "."): known by its handle.
    struct stat status {};
    if (::fstat(position.Top()->Get(), &status) != 0) return false;
    end = LinkEnd{std::move(position), ".", status, true};
    return true;
}

}  // namespace

bool FollowLink(WalkPosition position, const std::string& linkName, LinkEnd& end) {
    // Counted before the test: the 40th hop is still followed and the 41st refused, which is also
    // how a loop ends.
    if (++position.hops > kMaxLinkHops) return false;
    char buffer[PATH_MAX];
    // readlinkat writes no terminating zero, so the target is built from the length returned.
    const ssize_t length = ::readlinkat(position.Top()->Get(), linkName.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0) return false;
    const std::string_view target(buffer, static_cast<std::size_t>(length));
    const std::vector<std::string> components = SplitHostPath(target);
    if (target.front() == '/') return WalkAbsolute(position.hops, components, end);
    return WalkComponents(std::move(position), components, 0, end);
}

SharedFd OpenChildDirectory(int parent, const std::string& name, const struct stat& expected) {
    int fd;
    do {
        // O_PATH needs no read permission on the directory, and O_NOFOLLOW together with
        // O_DIRECTORY makes the open fail if the name has become a link.
        fd = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    UniqueFd child(fd);
    struct stat status {};
    // Device and inode are compared on the opened handle, which also catches a different directory
    // put under the same name since the status was taken.
    if (::fstat(fd, &status) != 0 || status.st_dev != expected.st_dev || status.st_ino != expected.st_ino)
        return nullptr;
    return std::make_shared<const UniqueFd>(std::move(child));
}

}  // namespace platform::kernel
