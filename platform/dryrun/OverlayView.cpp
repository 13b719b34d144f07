#include "platform/dryrun/OverlayView.h"

#include "platform/dryrun/ViewError.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace platform::dryrun {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) { throw ViewError(what + ": " + std::strerror(errno)); }

// The overlay's options take ':' and ',' as separators; a backslash keeps one in a path.
std::string Escaped(const fs::path& path) {
    std::string text;
    for (const char c : path.string()) {
        if (c == ':' || c == ',' || c == '\\') text += '\\';
        text += c;
    }
    return text;
}

// The flags a remount in a user namespace must keep (it may only add restrictions).
unsigned long KeptFlags(const fs::path& path) {
    struct statvfs status {};
    if (::statvfs(path.c_str(), &status) != 0) return 0;
    unsigned long flags = 0;
    if (status.f_flag & ST_NOSUID) flags |= MS_NOSUID;
    if (status.f_flag & ST_NODEV) flags |= MS_NODEV;
    if (status.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
    if (status.f_flag & ST_NOATIME) flags |= MS_NOATIME;
    if (status.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
    if (status.f_flag & ST_RELATIME) flags |= MS_RELATIME;
    return flags;
}

}  // namespace

OverlayView::OverlayView(const fs::path& view, const fs::path& machine, bool userNamespace)
    : machine_(machine), upper_(view / "upper"), lowerMount_(view / "lower") {
    try {
        Mount(view, userNamespace);
    } catch (...) {
        Unmount();
        throw;
    }
}

void OverlayView::Mount(const fs::path& view, bool userNamespace) {
    const fs::path work = view / "work";
    for (const fs::path& directory : {upper_, work, lowerMount_})
        if (::mkdir(directory.c_str(), 0700) != 0) Fail("cannot create " + directory.string());
    // The lower layer is the machine bound read-only and without access times, so that
    // neither reading through the overlay nor a program that finds the binding changes it.
    // A user namespace may not change the access-time rule of a mount it was given; there
    // the overlay's own reads leave the times alone (it opens the machine's files without
    // updating them), so the binding is kept if it can at least be read-only.
    fs::path lower = machine_;
    if (::mount(machine_.c_str(), lowerMount_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        lowerMounted_ = true;
        const unsigned long kept = KeptFlags(machine_);
        const unsigned long remount = MS_REMOUNT | MS_BIND | MS_RDONLY | kept;
        if (::mount(nullptr, lowerMount_.c_str(), nullptr, (remount | MS_NOATIME) & ~MS_RELATIME, nullptr) == 0 ||
            ::mount(nullptr, lowerMount_.c_str(), nullptr, remount, nullptr) == 0) {
            lower = lowerMount_;
        } else {
            ::umount2(lowerMount_.c_str(), MNT_DETACH);
            lowerMounted_ = false;
        }
    }
    lower_ = ::open(lower.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lower_ < 0) Fail("cannot open " + lower.string());
    std::string options = "lowerdir=" + Escaped(lower) + ",upperdir=" + Escaped(upper_) + ",workdir=" + Escaped(work);
    if (userNamespace) options += ",userxattr";
    if (::mount("overlay", machine_.c_str(), "overlay", 0, options.c_str()) != 0)
        Fail("no overlay over " + machine_.string());
    mounted_ = true;
    // A current directory inside the machine still names the directory under the overlay:
    // taken again by its name, it lies in the overlay.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    if (current) {
        [[maybe_unused]] const int changed = ::chdir(current.get());
    }
}

OverlayView::~OverlayView() { Unmount(); }

bool OverlayView::Below(int directory, const std::string& name, struct stat& below) const {
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(directory);
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0) return false;
    const std::string path(buffer, static_cast<std::size_t>(length));
    const std::string machine = machine_.string();
    if (path != machine && !path.starts_with(machine + "/")) return false;
    const std::string relative = path.size() > machine.size() ? path.substr(machine.size() + 1) + "/" + name : name;
    struct stat upper {};
    if (::lstat((upper_ / relative).c_str(), &upper) == 0) return false;
    return ::fstatat(lower_, relative.c_str(), &below, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(below.st_mode);
}

void OverlayView::Unmount() {
    if (lower_ >= 0) ::close(lower_);
    lower_ = -1;
    if (mounted_) ::umount2(machine_.c_str(), MNT_DETACH);
    mounted_ = false;
    if (lowerMounted_) ::umount2(lowerMount_.c_str(), MNT_DETACH);
    lowerMounted_ = false;
}

}  // namespace platform::dryrun
