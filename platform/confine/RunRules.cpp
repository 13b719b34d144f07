/*
 * Turns what a run or a machine tool was asked to do, plus facts about the host, into a
 * Confinement filled with grants; applying it is left to the caller. HostSurroundings::Current
 * reads the environment and the standard streams once, and the two builders take that snapshot as
 * an argument, so they read no environment variables themselves. Each builder adds its own grants
 * for the machine, output files and readable paths, then hands over to AllowSystem for what both
 * share. An empty field in the snapshot means that the host lacks the thing, and its grant is left
 * out.
 */
#include "platform/confine/RunRules.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace platform::confine {

namespace fs = std::filesystem;

namespace {

// Relative paths are resolved against the working directory at the time of the call, so a later
// change of directory does not move a grant. Links are not followed and the path need not exist.
fs::path Absolute(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

// An unset variable and an empty one both give an empty path, which callers test with empty().
fs::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? fs::path(value) : fs::path();
}

// The trees the engine, its libraries, Qt and Wine read and run from; none of them is
// written by an installation of this engine.
void AllowSystem(Confinement& confinement, const HostSurroundings& host) {
    for (const char* tree : {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc", "/opt",
                             // The engine finds files in use through /proc; Qt and Mesa look at /sys.
                             "/proc", "/sys", "/var/cache/fontconfig", "/tmp/.X11-unix"})
        confinement.Allow(tree, Grant::Read);
    // Device nodes are named one by one; /dev as a whole is not granted, so another device needs
    // its own entry here.
    for (const char* device : {"/dev/null", "/dev/zero", "/dev/full", "/dev/random", "/dev/urandom", "/dev/tty"})
        confinement.Allow(device, Grant::Device);
    for (const fs::path& terminal : host.terminals) confinement.Allow(terminal, Grant::Device);
    if (!host.home.empty()) {
        // The user's own fonts and the font cache, never the rest of the home directory.
        for (const char* fonts : {".fonts", ".local/share/fonts", ".cache/fontconfig", ".config/fontconfig"})
            confinement.Allow(host.home / fonts, Grant::Read);
    }
    if (!host.display.empty()) {
        if (!host.xauthority.empty()) confinement.Allow(host.xauthority, Grant::Read);
        // A local display gives port 0, and then no TCP connection is granted.
        if (const std::uint16_t port = DisplayPort(host.display)) confinement.AllowConnect(port);
    }
    if (!host.runtimeDirectory.empty()) confinement.Allow(host.runtimeDirectory, Grant::Read);
}

// The grant covers the directory, not just the named file: "out/log.txt" run from /work grants
// /work/out. The path is made absolute first because a bare "log.txt" has an empty parent.
void AllowOutputFiles(Confinement& confinement, const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        // Written beside itself and renamed into place, so its directory's files are needed.
        confinement.Allow(Absolute(file).parent_path(), Grant::Files);
    }
}

}  // namespace

std::vector<fs::path> DrivesOf(const fs::path& machine) {
    std::vector<fs::path> drives;
    std::error_code error;
    // If this directory cannot be opened, the loop has nothing to visit and the list stays empty.
    const fs::path dosdevices = Absolute(machine) / "dosdevices";
    for (const fs::directory_entry& entry : fs::directory_iterator(dosdevices, error)) {
        const std::string name = entry.path().filename().string();
        // Only names such as "c:" count; "c::" and "com1" in the same directory are passed over.
        if (name.size() != 2 || name[1] != ':') continue;
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry.path(), linkError);
        if (linkError) continue;
        // A relative target starts from dosdevices, so "../drive_c" becomes drive_c beneath the
        // machine; an absolute target replaces the left side entirely.
        const fs::path root = (dosdevices / target).lexically_normal();
        // Wine's z: -> / would make every file of the host readable.
        if (root != "/") drives.push_back(root);
    }
    return drives;
}

HostSurroundings HostSurroundings::Current() {
    HostSurroundings host;
    host.home = FromEnvironment("HOME");
    host.runtimeDirectory = FromEnvironment("XDG_RUNTIME_DIR");
    host.xauthority = FromEnvironment("XAUTHORITY");
    if (host.xauthority.empty() && !host.home.empty()) host.xauthority = host.home / ".Xauthority";
    if (const char* display = std::getenv("DISPLAY")) host.display = display;
    // A stream that is a pipe or a file has no terminal name and is skipped. One terminal behind
    // all three streams is listed three times.
    for (int fd = 0; fd <= 2; ++fd) {
        char name[256];
        if (::ttyname_r(fd, name, sizeof name) == 0) host.terminals.emplace_back(name);
    }
    host.uid = ::getuid();
    return host;
}

std::uint16_t DisplayPort(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    // ":0" has no host part and is local. The last colon is the one that counts, so colons within
    // the host name do no harm.
    if (colon == std::string::npos || colon == 0) return 0;
    const std::string hostName = display.substr(0, colon);
    // "unix:0" and a path (macOS launchd) are local sockets too.
    if (hostName == "unix" || hostName.starts_with("/")) return 0;
    // The screen number is dropped: "host:1.0" leaves "1". Dots in the host name are not seen, as
    // the search starts at the colon; without a dot the rest of the text is taken.
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    // The limit of four digits keeps stoi from overflowing and the port at 15999 or below.
    if (number.empty() || number.size() > 4 || number.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int port = 6000 + std::stoi(number);
    return port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

fs::path WineServerDirectory(unsigned uid) { return fs::path("/tmp") / (".wine-" + std::to_string(uid)); }

Confinement RunConfinement(const RunSettings& settings, const HostSurroundings& host) {
    Confinement confinement;
    confinement.Allow(Absolute(settings.machine), Grant::Write);
    if (!settings.temporary.empty()) confinement.Allow(Absolute(settings.temporary), Grant::Write);
    for (const fs::path& directory : settings.allowWrite) confinement.Allow(Absolute(directory), Grant::Write);
    AllowOutputFiles(confinement, settings.outputFiles);
    for (const fs::path& path : settings.readable) confinement.Allow(Absolute(path), Grant::Read);
    if (settings.wine) confinement.Allow(WineServerDirectory(host.uid), Grant::Write);
    // X servers on Linux may also listen on an abstract socket, which has no file that a path
    // grant could cover.
    if (settings.window && !host.display.empty()) confinement.AllowAbstractSockets();
    AllowSystem(confinement, host);
    return confinement;
}

Confinement MachineToolConfinement(const fs::path& machine, const std::vector<fs::path>& readable,
                                   const std::vector<fs::path>& outputFiles, const HostSurroundings& host) {
    Confinement confinement;
    confinement.Allow(Absolute(machine), Grant::Write);
    AllowOutputFiles(confinement, outputFiles);
    for (const fs::path& path : readable) confinement.Allow(Absolute(path), Grant::Read);
    // A drive that lies outside the machine becomes readable only through this grant.
    for (const fs::path& drive : DrivesOf(machine)) confinement.Allow(drive, Grant::Read);
    // Works on a copy because the caller's host is const. With the display empty, AllowSystem
    // leaves out both the X authority file and the TCP port.
    HostSurroundings quiet = host;
    // A tool of the terminal: no display.
    quiet.display.clear();
    AllowSystem(confinement, quiet);
    return confinement;
}

}  // namespace platform::confine
