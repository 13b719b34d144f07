#include "platform/host/HostConfinement.h"

#include "platform/confine/DeniedAccessLog.h"
#include "platform/confine/Landlock.h"
#include "platform/confine/OutsideHelper.h"
#include "platform/confine/RunRules.h"
#include "platform/diskimage/DiskImageDrive.h"
#include "platform/dryrun/ViewDirectory.h"
#include "platform/host/WineRunner.h"
#include "platform/kernel/Machine.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::host {

namespace fs = std::filesystem;

namespace {

// Every drive of the machine: those of the command line and those mounted before (their
// disk images included, which the disk changer reads later). A drive of the whole host
// (Wine's z: -> /) is left out: it would make every file readable.
void AddDrives(std::vector<fs::path>& readable) {
    const kernel::Machine& machine = kernel::Machine::Current();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (const auto root = machine.DriveRoot(letter); root && fs::path(*root).lexically_normal() != "/")
            readable.push_back(*root);
        if (const auto images = diskimage::DriveImagesOf(letter))
            readable.insert(readable.end(), images->images.begin(), images->images.end());
    }
}

// A command given by path (not found through PATH, which lies in the system's trees).
void AddCommand(const std::string& command, std::vector<fs::path>& readable) {
    const std::string program = command.substr(0, command.find(' '));
    if (program.find('/') != std::string::npos) readable.emplace_back(program);
}

// Without XDG_RUNTIME_DIR Qt makes $TMPDIR/runtime-<user>, which a confined run cannot; the
// run makes it first, as Qt would (the user's own, mode 0700), and names it for Qt.
void ProvideRuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0') return;
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr) return;
    const char* tmp = std::getenv("TMPDIR");
    const fs::path directory =
        fs::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / ("runtime-" + std::string(user->pw_name));
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return;
    ::setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
}

// Where the kernel has no Landlock (older than 5.13, or turned off at boot).
void GoUnconfined(ConfineMode mode) {
    if (mode == ConfineMode::Required)
        throw HostOptionError("the kernel offers no Landlock, so the run cannot be confined (--confine=required)");
    std::cerr << "setup-engine: the kernel offers no Landlock; this run is not confined\n";
}

}  // namespace

void ConfineRun(const HostOptions& options, const fs::path& machine, const fs::path& temporary) {
    if (options.confine == ConfineMode::Off) return;
    if (confine::LandlockAbi() == 0) return GoUnconfined(options.confine);
    confine::RunSettings settings;
    settings.machine = machine;
    settings.temporary = temporary;
    settings.allowWrite = options.allowWrite;
    AddDrives(settings.readable);
    if (!options.answers.empty()) settings.readable.push_back(options.answers);
    AddCommand(options.exeRunner, settings.readable);
    AddCommand(options.helpViewer, settings.readable);
    if (!options.record.empty()) settings.outputFiles.push_back(options.record);
    settings.wine = IsWineRunner(options.exeRunner);
    settings.window = options.ui != UiKind::Headless;
    if (settings.window) ProvideRuntimeDirectory();
    const confine::HostSurroundings host = confine::HostSurroundings::Current();
    // Wine's server makes its directory in /tmp, where the run cannot make it once confined;
    // Wine wants it the user's own, mode 0700.
    if (settings.wine) ::mkdir(confine::WineServerDirectory(host.uid).c_str(), 0700);
    const confine::Confinement confinement = confine::RunConfinement(settings, host);
    // A dry run's view lies in $TMPDIR, where the confined run cannot remove it, and the
    // holders of its files below are seen by no lease: the helper outside does both.
    if (!temporary.empty()) confine::OutsideHelper::Start([temporary] { dryrun::RemoveViewFromOutside(temporary); });
    try {
        if (confinement.Apply() == confine::Confinement::Outcome::NotOffered) return GoUnconfined(options.confine);
    } catch (const confine::ConfineError& error) {
        throw HostOptionError(error.what());
    }
    confine::DeniedAccessLog::Install(confinement, "setup-engine", std::cerr);
}

}  // namespace platform::host
