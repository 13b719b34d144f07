#include "platform/journal/Overlay.h"

#include "platform/journal/HostFiles.h"
#include "platform/journal/JournalError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform::journal {

namespace fs = std::filesystem;

namespace {

void Fail(const std::string& what, const fs::path& path) {
    throw JournalError("dry run: cannot " + what + " \"" + path.string() + "\": " + std::strerror(errno));
}

dev_t DeviceOf(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_dev : 0;
}

// A tree of hard links: new directories, the same files. A file without write permission
// is copied instead, since changing its attributes would change the machine's inode.
void LinkTree(const fs::path& from, const fs::path& to) {
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) Fail("read", from);
    if (::mkdir(to.c_str(), 0700) != 0) Fail("create", to);
    std::error_code error;
    for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
        const fs::path source = it->path();
        const fs::path target = to / source.filename();
        struct stat entry {};
        if (::lstat(source.c_str(), &entry) != 0) Fail("read", source);
        if (S_ISDIR(entry.st_mode)) {
            LinkTree(source, target);
        } else if (S_ISLNK(entry.st_mode)) {
            char buffer[PATH_MAX];
            const ssize_t length = ::readlink(source.c_str(), buffer, sizeof buffer - 1);
            if (length < 0) Fail("read", source);
            buffer[length] = '\0';
            if (::symlink(buffer, target.c_str()) != 0) Fail("create", target);
        } else if (S_ISREG(entry.st_mode)) {
            const bool shared = (entry.st_mode & S_IWUSR) != 0;
            if (!(shared ? LinkOrCopy(source, target) : CopyFile(source, target))) Fail("link", target);
        }
    }
    if (error) throw JournalError("dry run: cannot read \"" + from.string() + "\": " + error.message());
    ::chmod(to.c_str(), status.st_mode & 07777);
    SetTimes(to, static_cast<std::int64_t>(status.st_atim.tv_sec) * 1'000'000'000 + status.st_atim.tv_nsec,
             static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec);
}

// The files as they are, write-ahead log included: opening the registry, even to read it,
// would leave its shared-memory file beside the machine's registry.
void CopyRegistry(const fs::path& machine, const fs::path& view) {
    for (const char* name : {"registry.db", "registry.db-wal"}) {
        if (!fs::exists(machine / name)) continue;
        if (!CopyFile(machine / name, view / name)) Fail("copy the registry", machine / name);
    }
}

}  // namespace

Overlay::Overlay(const fs::path& machineDirectory, const std::set<char>& remounted) {
    const fs::path machine = fs::absolute(machineDirectory).lexically_normal();
    // Hard links need the view on the machine's file system: the temporary directory when
    // it is there, else a hidden directory beside the machine.
    const char* tmp = std::getenv("TMPDIR");
    fs::path base = tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
    const fs::path existing = fs::exists(machine) ? machine : machine.parent_path();
    if (DeviceOf(base) != DeviceOf(existing)) base = existing;
    std::string pattern = (base / ".setup-dry-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("create a directory in", base);
    root_ = pattern;
    machine_ = root_ / "machine";
    try {
        if (::mkdir(machine_.c_str(), 0700) != 0 || ::mkdir((machine_ / "dosdevices").c_str(), 0700) != 0)
            Fail("create", machine_);
        std::error_code error;
        for (fs::directory_iterator it(machine / "dosdevices", error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (name.size() != 2 || name[1] != ':') continue;
            const char letter = static_cast<char>(name[0] & ~0x20);
            if (remounted.contains(letter)) continue;
            AddDrive(it->path());
        }
        CopyRegistry(machine, machine_);
        // A machine the run is about to create gets its drive C: there, shown as the machine's.
        if (names_.empty() && !fs::exists(machine / "dosdevices" / "c:"))
            names_.emplace_back((machine_ / "drive_c").string(), (machine / "drive_c").string());
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        throw;
    }
}

void Overlay::AddDrive(const fs::path& link) {
    const fs::path newLink = machine_ / "dosdevices" / link.filename();
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length < 0) return;
    const fs::path target(std::string(buffer, static_cast<std::size_t>(length)));
    const fs::path real = (target.is_absolute() ? target : link.parent_path() / target).lexically_normal();
    struct stat status {};
    const bool linkable =
        ::stat(real.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_dev == DeviceOf(machine_);
    if (!linkable) {
        // A drive elsewhere (media, another file system) or without a disk stays as it is.
        if (::symlink(real.c_str(), newLink.c_str()) != 0) Fail("create", newLink);
        return;
    }
    const bool ownDrive = target == fs::path("../drive_c");
    const fs::path view =
        ownDrive ? machine_ / "drive_c" : machine_ / ("drive_" + link.filename().string().substr(0, 1));
    LinkTree(real, view);
    if (::symlink(ownDrive ? "../drive_c" : view.c_str(), newLink.c_str()) != 0) Fail("create", newLink);
    names_.emplace_back(view.lexically_normal().string(), real.string());
}

Overlay::~Overlay() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

}  // namespace platform::journal
