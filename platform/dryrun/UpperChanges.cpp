/*
 * Finds changes by walking the upper layer, which holds what was written, copied up or deleted,
 * and comparing each entry with the same path in the lower directory. AddUpperChanges resolves the
 * drive links to directories of the machine and hands them to Scan, whose Directory and Entry call
 * each other down the tree. Add and IniLines put the findings in the plan and pass over journaled
 * paths. The overlay must still be mounted, since current states are read through layer.machine.
 */
#include "platform/dryrun/UpperChanges.h"

#include "platform/dryrun/HostTree.h"
#include "platform/journal/IniLines.h"
#include "platform/kernel/HostNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>

namespace platform::dryrun {

namespace fs = std::filesystem;
using journal::PathAction;
using journal::PathChange;
using journal::PathKind;

namespace {

std::string Folded(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// Only the text is folded, so the suffix must be given in capitals: the end of "game.lnk" folds to
// ".LNK" and matches.
bool EndsWithFolded(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && Folded(text.substr(text.size() - suffix.size())) == suffix;
}

// An overlay marks a deleted entry by a character device 0/0 in the upper layer.
bool IsWhiteout(const struct stat& status) { return S_ISCHR(status.st_mode) && status.st_rdev == 0; }

// A directory that was removed and made again hides what lay below it.
bool IsOpaque(const fs::path& directory) {
    // The first name is for ordinary mounts, the second for those with the userxattr option.
    for (const char* name : {"trusted.overlay.opaque", "user.overlay.opaque"}) {
        char value[2] = {};
        if (::lgetxattr(directory.c_str(), name, value, sizeof value) == 1 && value[0] == 'y') return true;
    }
    return false;
}

std::optional<struct stat> LowerState(int lower, const std::string& relative) {
    struct stat status {};
    if (::fstatat(lower, relative.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return status;
}

std::string LinkTarget(int directory, const std::string& relative) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(directory, relative.c_str(), buffer, sizeof buffer);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

bool IsFile(const struct stat& status) { return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode); }

class Scan {
public:
    Scan(journal::ChangePlan& plan, const UpperLayer& layer, const std::set<std::string>& journaled)
        : plan_(plan), layer_(layer), journaled_(journaled) {}

    // For 'C' and "drive_c" the walk starts with the Windows path "C:"; a root missing from the
    // upper layer means that nothing below it was changed.
    void Drive(char letter, const std::string& root) {
        const fs::path upper = layer_.upper / root;
        struct stat status {};
        if (::lstat(upper.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
        Directory(root, std::string(1, letter) + ":", IsOpaque(upper));
    }

private:
    // relative: below the machine directory; windows: the same as a Windows path.
    void Directory(const std::string& relative, const std::string& windows, bool opaque) {
        const fs::path upper = layer_.upper / relative;
        const int upperFd = ::open(upper.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (upperFd < 0) return;
        // The names are read and the descriptor closed before descending, so that a deep tree does
        // not hold one open per level.
        const std::vector<std::string> names = NamesIn(upperFd);
        ::close(upperFd);
        for (const std::string& name : names)
            Entry(relative + "/" + name, windows + "\\" + kernel::WindowsNameOf(name));
        // In a merged directory an entry absent from the upper layer is unchanged; in an opaque
        // one it is hidden and so counts as deleted.
        if (!opaque) return;
        const int lowerFd = OpenQuietly(layer_.lower, relative, O_RDONLY | O_DIRECTORY);
        if (lowerFd < 0) return;
        for (const std::string& name : NamesIn(lowerFd)) {
            struct stat status {};
            // Entry has already dealt with the names present in the upper layer, so passing over
            // them avoids reporting them twice.
            if (::lstat((upper / name).c_str(), &status) == 0) continue;
            if (const auto below = LowerState(layer_.lower, relative + "/" + name))
                Add(*below, PathAction::Deleted, relative + "/" + name, windows + "\\" + kernel::WindowsNameOf(name));
        }
        ::close(lowerFd);
    }

    void Entry(const std::string& relative, const std::string& windows) {
        struct stat upper {};
        if (::lstat((layer_.upper / relative).c_str(), &upper) != 0) return;
        const std::optional<struct stat> lower = LowerState(layer_.lower, relative);
        if (IsWhiteout(upper)) {
            if (lower) Add(*lower, PathAction::Deleted, relative, windows);
            return;
        }
        if (S_ISDIR(upper.st_mode)) {
            // A directory on both sides adds no change itself, only its contents do; one that took
            // the place of a file gives a Deleted and a Created.
            const bool kept = lower && S_ISDIR(lower->st_mode);
            if (!kept) {
                if (lower) Add(*lower, PathAction::Deleted, relative, windows);
                Add(upper, PathAction::Created, relative, windows);
            }
            Directory(relative, windows, !kept || IsOpaque(layer_.upper / relative));
            return;
        }
        if (!IsFile(upper)) return;
        if (!lower || !IsFile(*lower)) {
            if (lower) Add(*lower, PathAction::Deleted, relative, windows);
            Add(upper, PathAction::Created, relative, windows);
            IniLines(relative, windows, lower && IsFile(*lower), true);
            return;
        }
        // Copied up is not yet changed: a program may have opened a file for writing and
        // written nothing. What the overlay shows now is compared with the machine.
        struct stat now {};
        if (::lstat((layer_.machine / relative).c_str(), &now) != 0) return;
        // Contents are not compared: copying up keeps size, mode and modification time, so a
        // difference in one of them shows a change. A file of 120 bytes rewritten with 120 others
        // has a new time and counts as replaced.
        const bool same = (now.st_mode & S_IFMT) == (lower->st_mode & S_IFMT) && now.st_size == lower->st_size &&
                          now.st_mode == lower->st_mode && now.st_mtim.tv_sec == lower->st_mtim.tv_sec &&
                          now.st_mtim.tv_nsec == lower->st_mtim.tv_nsec &&
                          (!S_ISLNK(now.st_mode) || LinkTarget(AT_FDCWD, (layer_.machine / relative).string()) ==
                                                        LinkTarget(layer_.lower, relative));
        if (same) return;
        Add(now, PathAction::Replaced, relative, windows);
        IniLines(relative, windows, true, true);
    }

    // The kind comes from the status passed in, so a deletion passes the machine's status and a
    // creation the upper layer's.
    void Add(const struct stat& status, PathAction action, const std::string& relative, const std::string& windows) {
        const std::string host = (layer_.machine / relative).string();
        if (journaled_.contains(host)) return;
        PathChange change;
        change.kind = S_ISDIR(status.st_mode)            ? PathKind::Directory
                      : EndsWithFolded(relative, ".LNK") ? PathKind::Shortcut
                                                         : PathKind::File;
        change.action = action;
        change.windows = windows;
        change.host = host;
        plan_.paths.push_back(std::move(change));
    }

    // The lines of an INI file: the machine's content against the overlay's.
    void IniLines(const std::string& relative, const std::string& windows, bool before, bool after) {
        const std::string host = (layer_.machine / relative).string();
        if (!EndsWithFolded(relative, ".INI") || journaled_.contains(host)) return;
        std::string old;
        std::string now;
        if (before && !ReadQuietly(layer_.lower, relative, old)) return;
        if (after) {
            std::ifstream in(host, std::ios::binary);
            if (!in) return;
            now.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The slash ties the match to the whole name, so "mywininit.ini" is handled as an ordinary
        // INI file. Added lines of the Rename section go to pendingRenames and not to iniLines.
        if (EndsWithFolded(relative, "/WININIT.INI")) {
            for (journal::IniLine& line : journal::AddedSectionLines(old, now, "Rename"))
                plan_.pendingRenames.push_back({std::move(line.key), std::move(line.value)});
            return;
        }
        for (journal::IniLineChange& line : journal::DiffIniLines(old, now))
            plan_.iniLines.push_back(
                {windows, std::move(line.section), std::move(line.key), std::move(line.before), std::move(line.after)});
    }

    journal::ChangePlan& plan_;
    // The layer and the set are held by reference and must outlive the scan.
    const UpperLayer& layer_;
    const std::set<std::string>& journaled_;
};

}  // namespace

void AddUpperChanges(journal::ChangePlan& plan, const UpperLayer& layer, const std::set<std::string>& journaled) {
    Scan scan(plan, layer, journaled);
    const fs::path links = layer.machine / "dosdevices";
    const std::string machine = layer.machine.string();
    std::error_code error;
    // The links are listed through the overlay, so a drive the run added is scanned too.
    for (fs::directory_iterator it(links, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 2 || name[1] != ':') continue;
        // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43); '1' (0x31) becomes 0x11 and fails
        // the range check.
        const char letter = static_cast<char>(name[0] & ~0x20);
        if (letter < 'A' || letter > 'Z') continue;
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (linkError) continue;
        // A relative target starts from dosdevices: "/m/dosdevices/../drive_c" becomes
        // "/m/drive_c", which leaves "drive_c" as the relative path.
        const std::string root = (target.is_absolute() ? target : links / target).lexically_normal().string();
        // A drive that leads outside the machine, such as one linked to "/", has nothing in the
        // upper layer.
        if (!root.starts_with(machine + "/")) continue;
        const std::string relative = root.substr(machine.size() + 1);
        // An image drive is write-protected; its unpacked tree is the driver's cache.
        if (relative.empty() || relative.starts_with("disk-images/") || relative.starts_with("dosdevices")) continue;
        scan.Drive(letter, relative);
    }
    // The drive links and directories are listed in no fixed order, and the journal's own changes
    // are in the same list.
    journal::SortPathChanges(plan.paths);
}

}  // namespace platform::dryrun
