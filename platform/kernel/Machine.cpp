// The machine directory: its layout, its drive links and the state of its one process.
#include "platform/kernel/Machine.h"

#include "platform/kernel/DriveRoots.h"
#include "platform/kernel/LinkReplacement.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/QuotedPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::kernel {

namespace fs = std::filesystem;

namespace {

// Holds the one open machine, or null before the first successful Open. Replacing it destroys the
// previous machine, so references from Open or Current must not be kept across another Open.
std::unique_ptr<Machine>& CurrentMachine() {
    static std::unique_ptr<Machine> machine;
    return machine;
}

// Raised by every call of Open, so a remembered value that differs from the current one belongs to
// an earlier machine. It is 0 until the first call.
std::atomic<std::uint64_t> generation{0};

// Creates a directory of the layout unless an entry of that name exists in any case,
// so that a machine made by hand with drive_c/WINDOWS is used as it is.
fs::path EnsureDirectory(const fs::path& parent, const std::string& name) {
    // A failed search is treated like an empty one, and mkdir then reports the real error.
    if (auto found = FindNameInDirectory(parent, name); found.Ok() && !found->empty()) return parent / *found;
    fs::path path = parent / name;
    // EEXIST is accepted because another process may have made the directory since the search.
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
        throw MachineError("cannot create the directory " + QuotedPath(path) + ": " + std::strerror(errno));
    return path;
}

void WriteLink(const fs::path& link, const fs::path& target) {
    if (const int error = ReplaceLink(link, target); error != 0)
        throw MachineError("cannot point " + QuotedPath(link) + " at " + QuotedPath(target) + ": " +
                           std::strerror(error));
}

std::vector<std::string> DefaultEnvironment(WindowsFlavor flavor) {
    // NT4 gets cmd.exe and system32; every other flavor gets the COMMAND.COM set below.
    if (flavor == WindowsFlavor::NT4) {
        return {"ComSpec=C:\\WINDOWS\\system32\\cmd.exe",
                "OS=Windows_NT",
                "Path=C:\\WINDOWS\\system32;C:\\WINDOWS",
                "PROCESSOR_ARCHITECTURE=x86",
                "SystemDrive=C:",
                "SystemRoot=C:\\WINDOWS",
                "TEMP=C:\\WINDOWS\\TEMP",
                "TMP=C:\\WINDOWS\\TEMP",
                "windir=C:\\WINDOWS"};
    }
    return {"COMSPEC=C:\\WINDOWS\\COMMAND.COM",
            "PATH=C:\\WINDOWS;C:\\WINDOWS\\COMMAND",
            "PROMPT=$p$g",
            "TEMP=C:\\WINDOWS\\TEMP",
            "TMP=C:\\WINDOWS\\TEMP",
            "winbootdir=C:\\WINDOWS",
            "windir=C:\\WINDOWS"};
}

// The host's variables with the Windows values laid over them, Windows values first.
std::vector<std::string> WindowsEnvironment(WindowsFlavor flavor, const std::vector<std::string>& host) {
    std::vector<std::string> environment = DefaultEnvironment(flavor);
    // An entry without "=" comes back whole, since substr stops at the end of the text; the size
    // comparison below relies on that to drop it.
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    for (const std::string& entry : host) {
        const std::string_view name = nameOf(entry);
        if (name.empty() || name.size() == entry.size()) continue;
        // Names are compared without case, so a host "Path=/usr/bin" loses to the Windows "PATH".
        // The list grows during the loop, so of two host variables that differ only in case the
        // first is kept.
        const bool windowsValue = std::any_of(environment.begin(), environment.end(), [&](const std::string& own) {
            return EqualsIgnoreCase(nameOf(own), name);
        });
        if (!windowsValue) environment.push_back(entry);
    }
    return environment;
}

}  // namespace

Machine& Machine::Open(const MachineOptions& options) {
    // Cached roots of the previous machine must go before the new layout is made, because
    // CreateLayout looks up drive C:.
    ForgetDriveRoots();
    ++generation;
    std::unique_ptr<Machine> machine(new Machine(options));
    // The new machine becomes current only after its layout is complete. If this throws, the
    // previous machine stays current, though the generation has already moved on.
    machine->CreateLayout(options);
    CurrentMachine() = std::move(machine);
    return *CurrentMachine();
}

Machine& Machine::Current() {
    if (!CurrentMachine()) throw MachineError("no machine is open");
    return *CurrentMachine();
}

bool Machine::HasCurrent() { return CurrentMachine() != nullptr; }

std::uint64_t Machine::Generation() { return generation.load(); }

Machine::Machine(const MachineOptions& options)
    : directory_(options.directory.empty() ? fs::path("machine") : options.directory),
      windows_(options.windows),
      moduleFileName_(options.moduleFileName),
      environment_(WindowsEnvironment(options.windows, options.hostEnvironment)),
      hostEnvironment_(options.hostEnvironment) {
    std::error_code error;
    // Made absolute once, so a later change of the process's working directory does not move the
    // machine. If that fails, the path stays as given.
    fs::path absolute = fs::absolute(directory_, error);
    if (!error) directory_ = absolute.lexically_normal();
    // A trailing slash leaves an empty file name after normalising: "/m/" becomes "/m", while the
    // root "/" is kept.
    if (!directory_.has_filename() && directory_.has_parent_path() && directory_ != directory_.root_path())
        directory_ = directory_.parent_path();

    const std::string& current = options.currentDirectory;
    // Only a path with a drive letter sets the starting drive and directory; anything else leaves
    // the defaults in place.
    if (current.size() >= 2 && current[1] == ':' && IsAsciiLetter(current[0])) {
        currentDrive_ = ToUpperAscii(current[0]);
        WindowsPathParts parts;
        parts.drive = currentDrive_;
        // The text after the colon is split and joined again, so the stored directory has the form
        // that ToString gives. Whether it exists is not checked here.
        parts.components = SplitLexically(current.substr(2), {});
        currentDirectories_[currentDrive_] = parts.ToString();
    }
}

// Roots remembered for this machine must not outlive it. When Open replaces a machine, this runs
// after the new layout has been made.
Machine::~Machine() { ForgetDriveRoots(); }

void Machine::CreateLayout(const MachineOptions& options) {
    std::error_code error;
    // The error is only kept for the message; the stat below decides, so a directory that already
    // exists is accepted whatever this call reported.
    fs::create_directories(directory_, error);
    struct stat status {};
    if (::stat(directory_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        std::string reason = error ? error.message() : "not a directory";
        throw MachineError("cannot create the machine directory " + QuotedPath(directory_) + ": " + reason);
    }
    // Making entries in a directory takes both write and search permission on it.
    if (::access(directory_.c_str(), W_OK | X_OK) != 0)
        throw MachineError("the machine directory " + QuotedPath(directory_) + " is not writable");

    fs::path dosdevices = directory_ / "dosdevices";
    if (::mkdir(dosdevices.c_str(), 0777) != 0 && errno != EEXIST)
        throw MachineError("cannot create the directory " + QuotedPath(dosdevices) + ": " + std::strerror(errno));

    // Mounts are linked before C: is examined, so a mount given for C: is found below and no
    // default drive_c is made.
    for (const auto& [letter, target] : options.mounts) {
        if (!IsAsciiLetter(letter))
            throw MachineError(std::string("invalid drive letter '") + letter + "' for " + QuotedPath(target));
        fs::path absolute = fs::absolute(target, error);
        if (error) absolute = target;
        absolute = absolute.lexically_normal();
        // Removes the empty last part left by a trailing slash, as the constructor does for the
        // machine directory.
        if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
        struct stat targetStatus {};
        // stat follows links, so a mount may itself be a link to a directory. The check comes
        // before WriteLink, so a bad target leaves the drive's old link as it was.
        if (::stat(absolute.c_str(), &targetStatus) != 0 || !S_ISDIR(targetStatus.st_mode))
            throw MachineError("cannot mount " + std::string(1, ToUpperAscii(letter)) + ": " + QuotedPath(absolute) +
                               " is not a directory");
        WriteLink(DriveLink(letter), absolute);
    }

    fs::path cLink = DriveLink('C');
    struct stat linkStatus {};
    // lstat looks at the entry itself: a C: link that dangles still counts as present and is left
    // for the check further down.
    if (::lstat(cLink.c_str(), &linkStatus) != 0) {
        EnsureDirectory(directory_, "drive_c");
        // The target is relative to dosdevices, so the link still holds when the whole machine
        // directory is moved.
        WriteLink(cLink, "../drive_c");
    }
    auto root = DriveRoot('C');
    if (!root) {
        // A default link whose directory went missing is repaired; any other C: is the user's.
        if (LinkTarget(cLink) == "../drive_c") {
            EnsureDirectory(directory_, "drive_c");
            root = DriveRoot('C');
        }
        if (!root)
            throw MachineError("drive C: of the machine " + QuotedPath(directory_) + " has no directory (" +
                               QuotedPath(cLink) + ")");
    }
    // An existing directory is found in any case, and the path returned carries its real spelling,
    // which the two calls below build on.
    fs::path windows = EnsureDirectory(*root, "windows");
    EnsureDirectory(windows, windows_ == WindowsFlavor::NT4 ? "system32" : "system");
    EnsureDirectory(windows, "temp");
}

fs::path Machine::DriveLink(char letter) const {
    // Links are named in lower case, "c:" for drive C:, whichever case the caller passes.
    return directory_ / "dosdevices" / (std::string(1, ToLowerAscii(letter)) + ":");
}

Result<fs::path> Machine::DriveRoot(char letter) const {
    struct stat status {};
    return DriveRoot(letter, status);
}

// The error tells how far the lookup got: ERROR_INVALID_DRIVE for something other than a letter,
// ERROR_PATH_NOT_FOUND when the drive's entry cannot be read, ERROR_NOT_READY when the entry leads
// to no directory. Use rootStatus only after success.
Result<fs::path> Machine::DriveRoot(char letter, struct stat& rootStatus) const {
    if (!IsAsciiLetter(letter)) return Result<fs::path>::Failure(ERROR_INVALID_DRIVE);
    fs::path link = DriveLink(letter);
    char buffer[4096];
    ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    fs::path root;
    if (length >= 0) {
        fs::path target(std::string(buffer, static_cast<std::size_t>(length)));
        // A relative target counts from the link's directory: "../drive_c" under /m/dosdevices
        // becomes /m/drive_c once normalised.
        root = target.is_absolute() ? target : link.parent_path() / target;
    } else if (errno == EINVAL) {
        // dosdevices/x: made a plain directory by hand: the drive's root itself.
        root = link;
    } else {
        return Result<fs::path>::Failure(ERROR_PATH_NOT_FOUND);
    }
    root = root.lexically_normal();
    if (!root.has_filename() && root != root.root_path()) root = root.parent_path();
    if (::stat(root.c_str(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode))
        return Result<fs::path>::Failure(ERROR_NOT_READY);
    return root;
}

// Null when no medium was set for the drive. The machine keeps ownership, so the pointer is good
// only until SetMedium is called for that letter or the machine is destroyed.
const DriveMedium* Machine::MediumOf(char letter) const {
    const auto found = media_.find(ToUpperAscii(letter));
    return found != media_.end() ? found->second.get() : nullptr;
}

void Machine::SetMedium(char letter, std::unique_ptr<const DriveMedium> medium) {
    // The drive's root is another directory now, and its write protection another.
    ForgetDriveRoots();
    // A null medium removes the drive's entry, which makes MediumOf return null again.
    if (medium)
        media_[ToUpperAscii(letter)] = std::move(medium);
    else
        media_.erase(ToUpperAscii(letter));
}

std::string Machine::DriveCurrentDirectory(char letter) const {
    letter = ToUpperAscii(letter);
    auto found = currentDirectories_.find(letter);
    // A drive whose directory was never set stands at its root, for example "D:\".
    if (found != currentDirectories_.end()) return found->second;
    return std::string(1, letter) + ":\\";
}

void Machine::SetDriveCurrentDirectory(char letter, const std::string& windowsPath, bool makeCurrentDrive) {
    letter = ToUpperAscii(letter);
    // The path is stored as given, so the caller must have checked it and put it in full form.
    // Keys are upper case here and in the lookup, so "d" and "D" share one entry.
    currentDirectories_[letter] = windowsPath;
    if (makeCurrentDrive) currentDrive_ = letter;
}

}  // namespace platform::kernel
