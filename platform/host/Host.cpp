#include "platform/host/Host.h"

#include "platform/diskimage/DiskImageDrive.h"
#include "platform/gui/AnswersFile.h"
#include "platform/gui/Backend.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/headless/HeadlessBackend.h"
#include "platform/host/DisplayProbe.h"
#include "platform/host/EmptyDirectoryRemover.h"
#include "platform/host/HostConfinement.h"
#include "platform/host/RunJournal.h"
#include "platform/host/SignalWatch.h"
#include "platform/host/TestSignal.h"
#include "platform/host/WindowModule.h"
#include "platform/host/WineRunner.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/MachineDirectory.h"
#include "platform/kernel/MachineRestart.h"
#include "platform/kernel/PathResolution.h"
#include "platform/kernel/PendingRenames.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/kernel/TreeRemoval.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/kernel/WriteSync.h"
#include "platform/profile/WindowsProfiles.h"
#include "platform/registry/StoreError.h"
#include "platform/registry/WineRegistrySync.h"
#include "platform/shell/DdeConversation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace platform::host {

namespace {

class RunningHost : public Host {
public:
    RunningHost(std::unique_ptr<gui::Backend> backend, const HostOptions& options, std::unique_ptr<RunJournal> journal,
                kernel::MachineDirectory machineBefore, std::unique_ptr<EmptyDirectoryRemover> machineRemover)
        : backend_(std::move(backend)),
          journal_(std::move(journal)),
          machineRemover_(std::move(machineRemover)),
          script_(options.Script()),
          mediaNamed_(options.mediaNamed),
          dryRun_(options.dryRun),
          machineBefore_(options.dryRun ? kernel::MachineDirectory::Machine : machineBefore) {
        try {
            if (!options.answers.empty()) replay_ = std::make_unique<gui::AnswersReplay>(options.answers);
            if (!options.record.empty()) record_ = std::make_unique<gui::AnswersRecord>(options.record);
        } catch (const gui::AnswersFileError& error) {
            throw HostOptionError(error.what());
        }
        gui::InstallBackend(backend_.get());
        gui::InstallAnswerSource(replay_.get());
        gui::InstallAnswerRecorder(record_.get());
        gui::SetHelpViewer(options.helpViewer);
        gui::SetSessionEndAllowed(options.restart);
        signals_ = std::make_unique<SignalWatch>();
    }
    ~RunningHost() override {
        // The watch wakes the backend, so it ends before the backend goes; the signals stay
        // caught until the process ends.
        signals_.reset();
        gui::InstallAnswerRecorder(nullptr);
        gui::InstallAnswerSource(nullptr);
        gui::InstallBackend(nullptr);
    }

    // What the run wrote reaches the disk before the restart works off its renames and
    // before the exit code reports success; a machine whose disk failed does not restart.
    // A signal in these steps lets them finish (half a restart would leave the machine
    // neither before nor after it) and makes the exit code 1.
    int EndRun(int exitCode) override {
        RaiseTestSignalAt("closing");
        // The journal records how the run left the machine, the restart's renames included.
        const int code = SignalledCode(EndMachine(exitCode));
        RaiseTestSignalAt("journal");
        journal_->End(SignalledCode(code));
        // The journal's record of the run reaches the disk with what the run wrote.
        const bool synced = SyncMachine();
        if (code != 0) ReportMissingScript();
        return synced ? SignalledCode(code) : 1;
    }

private:
    static int SignalledCode(int code) { return EndingSignalCame() ? 1 : code; }

    int EndMachine(int exitCode) const {
        if (!SyncMachine()) return 1;
        if (gui::RequestedSessionEnd() != gui::SessionEnd::Restart) return exitCode;
        RaiseTestSignalAt("restart");
        // A rename that failed leaves the machine short of what the run installed.
        const bool restarted = RestartMachine(dryRun_);
        return SyncMachine() && restarted ? exitCode : 1;
    }

    static bool SyncMachine() {
        const kernel::WinError error = kernel::SyncWrites();
        if (error == kernel::ERROR_SUCCESS) return true;
        std::cerr << "setup-engine: what the run wrote could not be saved to the disk (error " << error << ")\n";
        return false;
    }

    // The machine starts again: its pending renames are carried out as the system's start
    // did, each failure on a line of its own, then one line for the user. False when one failed.
    // A dry run restarts its view, and says so: the machine itself stays as it was.
    static bool RestartMachine(bool dryRun) {
        const kernel::RestartResult result = kernel::RestartMachine();
        std::size_t renames = 0;
        for (const kernel::RestartAction& action : result.actions) {
            if (!action.Succeeded()) {
                std::cerr << "setup-engine: " << kernel::RestartActionText(action) << "\n";
            } else if (action.source != kernel::WininitPath()) {
                ++renames;
            }
        }
        std::cerr << (dryRun ? "The dry run's view of the machine was restarted (" : "The machine was restarted (")
                  << renames << " pending " << (renames == 1 ? "rename" : "renames") << " carried out).\n";
        return result.Succeeded();
    }

    // A run whose script is not there leaves nothing behind: a machine the run made only
    // for it is taken away again. Where no media were named, one line says where the
    // script was looked for: the current directory is rarely the media.
    void ReportMissingScript() {
        const kernel::Result<kernel::ResolvedPath> script = kernel::ResolvePath(script_);
        if (script && script->Exists()) return;
        if (!mediaNamed_)
            std::cerr << "setup-engine: no script at " << (script ? kernel::QuotedPath(script->host) : script_)
                      << ": D: is the current directory unless --media=DIR names the media (see --help)\n";
        if (machineBefore_ == kernel::MachineDirectory::Missing || machineBefore_ == kernel::MachineDirectory::Empty)
            DiscardMachine();
    }

    void DiscardMachine() {
        const std::filesystem::path directory = kernel::Machine::Current().Directory();
        journal_.reset();
        const kernel::UniqueFd machine(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        bool removed = machine.Valid() && kernel::EmptyDirectory(machine.Get());
        if (removed && machineRemover_) removed = machineRemover_->Remove();
        if (!removed) std::cerr << "setup-engine: cannot remove the machine " << kernel::QuotedPath(directory) << "\n";
    }

    std::unique_ptr<gui::Backend> backend_;
    std::unique_ptr<RunJournal> journal_;
    // The machine's directory when this run made it: its name goes again with the machine.
    std::unique_ptr<EmptyDirectoryRemover> machineRemover_;
    std::string script_;
    bool mediaNamed_;
    bool dryRun_;
    kernel::MachineDirectory machineBefore_;
    std::unique_ptr<gui::AnswersReplay> replay_;
    std::unique_ptr<gui::AnswersRecord> record_;
    // Signals are turned into interrupts only while the backend is installed.
    std::unique_ptr<SignalWatch> signals_;
};

// The window's factory when the run shows its window, else none: the headless backend.
WindowBackendFactory WindowOf(UiKind kind) {
#ifdef SETUP_WITH_QT
    if (kind == UiKind::Gui || (kind == UiKind::Auto && DisplayAvailable())) {
        if (!DisplayAvailable()) {
            throw HostOptionError("no display can be reached for --ui=gui (set DISPLAY or use --ui=headless)");
        }
        return LoadWindowModule();
    }
#else
    if (kind == UiKind::Gui) throw HostOptionError("this build has no window support; use --ui=headless");
#endif
    return nullptr;
}

std::unique_ptr<gui::Backend> CreateBackend(const WindowBackendFactory& window, int& argc, char** argv) {
    return window ? window(argc, argv) : gui::CreateHeadlessBackend();
}

std::string DriveError(char letter, const std::string& path, const std::string& what) {
    return "drive " + std::string(1, letter) + ": \"" + path + "\" " + what;
}

// The images of --drive=X:IMAGE[,IMAGE...]: every one must be a file the user may read.
// A path the system refuses to reach names its cause, as a missing one does.
std::vector<std::filesystem::path> DiskImagesOf(char letter, const std::string& list) {
    std::vector<std::filesystem::path> images;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        const std::string image = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        struct stat status {};
        if (::stat(image.c_str(), &status) != 0 && errno != ENOENT && errno != ENOTDIR)
            throw HostOptionError(DriveError(letter, image, std::string("cannot be reached: ") + std::strerror(errno)));
        if (!S_ISREG(status.st_mode))
            throw HostOptionError(DriveError(letter, image, "is neither a directory nor a disk image"));
        if (::access(image.c_str(), R_OK) != 0)
            throw HostOptionError(DriveError(letter, image, std::string("cannot be read: ") + std::strerror(errno)));
        std::error_code error;
        images.push_back(std::filesystem::absolute(image, error));
        if (comma == std::string::npos) return images;
        start = comma + 1;
    }
}

// The machine with the directories of its drives; the drives that hold disk images go to
// images, for the driver once the machine is open.
kernel::MachineOptions MachineOptionsOf(const HostOptions& options, diskimage::ImageMounts& images) {
    kernel::MachineOptions machine;
    machine.directory = options.machine;
    machine.windows = options.windows == "nt4" ? kernel::WindowsFlavor::NT4 : kernel::WindowsFlavor::Win95;
    for (char** entry = environ; *entry != nullptr; ++entry) machine.hostEnvironment.emplace_back(*entry);
    for (const auto& [letter, directory] : options.drives) {
        struct stat status {};
        if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            images[letter] = DiskImagesOf(letter, directory.string());
            continue;
        }
        if (::access(directory.c_str(), R_OK | X_OK) != 0)
            throw HostOptionError(
                DriveError(letter, directory.string(), std::string("cannot be entered: ") + std::strerror(errno)));
        std::error_code error;
        machine.mounts[letter] = std::filesystem::absolute(directory, error);
    }
    return machine;
}

// A directory of other things is never filled with a Windows tree: a machine is made only
// where nothing is yet.
kernel::MachineDirectory InspectedMachine(const std::filesystem::path& directory) {
    const kernel::MachineDirectory found = kernel::InspectMachineDirectory(directory);
    if (found == kernel::MachineDirectory::Foreign)
        throw HostOptionError(kernel::QuotedPath(directory) +
                              " is no machine directory (it holds other things); name a new or empty directory "
                              "or a machine with --machine=DIR");
    return found;
}

}  // namespace

std::unique_ptr<Host> StartHost(const HostOptions& options, int& argc, char** argv) {
    const kernel::MachineDirectory machineBefore = InspectedMachine(options.machine);
    std::unique_ptr<RunJournal> journal;
    std::unique_ptr<EmptyDirectoryRemover> machineRemover;
    // Before the confinement, which leaves the program's own directory out of reach.
    const WindowBackendFactory window = WindowOf(options.ui);
    try {
        diskimage::ImageMounts images;
        kernel::MachineOptions machine = MachineOptionsOf(options, images);
        journal = std::make_unique<RunJournal>(options, machine);
        kernel::Machine::Open(machine);
        diskimage::OpenImageDrives(images);
        // Before the journal starts: a Wine prefix's own registry is not part of the run.
        registry::ImportWineRegistryOnFirstUse();
        // WIN.INI and SYSTEM.INI that a new machine gets are the run's changes, so undoing
        // every run leaves the machine as setup-machine init made it.
        journal->Start(options);
        profile::CreateWindowsProfiles();
        kernel::SetExeRunner(options.exeRunner);
        if (IsWineRunner(options.exeRunner)) UseWineRunner(options.exeRunner);
        shell::SetProgramManagerRunning(options.progman);
        if (machineBefore == kernel::MachineDirectory::Missing && !options.dryRun)
            machineRemover = std::make_unique<EmptyDirectoryRemover>(kernel::Machine::Current().Directory());
        // Before the window and its threads start: they and every program the run starts
        // are confined with it.
        ConfineRun(options, kernel::Machine::Current().Directory(), journal->TemporaryDirectory());
    } catch (const kernel::MachineError& error) {
        throw HostOptionError(error.what());
    } catch (const registry::StoreError& error) {
        throw HostOptionError(std::string("the registry of the machine: ") + error.what());
    } catch (const registry::WineSyncError& error) {
        throw HostOptionError(error.what());
    }
    return std::make_unique<RunningHost>(CreateBackend(window, argc, argv), options, std::move(journal), machineBefore,
                                         std::move(machineRemover));
}

}  // namespace platform::host
