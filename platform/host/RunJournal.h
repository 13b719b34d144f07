// The change journal of one run of setup-engine: every change recorded in the machine's
// journal, or for a dry run, the run pointed at an overlay of the machine and its plan
// printed at the end.
#pragma once

#include "platform/host/HostOptions.h"
#include "platform/kernel/Machine.h"

#include <filesystem>
#include <memory>

namespace platform::journal {
class JournalLock;
class MachineLayout;
class Overlay;
class Recorder;
}  // namespace platform::journal

namespace platform::host {

class RunJournal {
public:
    // Before the machine opens: a dry run builds its overlay and points the machine there.
    // Throws HostOptionError with one line when the journal or the overlay cannot be made.
    RunJournal(const HostOptions& options, kernel::MachineOptions& machine);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Once the machine is open: starts recording.
    void Start(const HostOptions& options);
    // After the run (and a restart of the machine): records the end; a dry run prints its
    // plan on standard output and removes the overlay.
    void End(int exitCode);

private:
    // A recorded run waits for the journal while another run records into it, so the runs
    // of one machine are recorded one after the other.
    void LockJournal(const std::filesystem::path& machineDirectory);

    bool enabled_;
    bool dryRun_;
    std::unique_ptr<journal::JournalLock> lock_;
    std::unique_ptr<journal::MachineLayout> layout_;
    std::unique_ptr<journal::Overlay> overlay_;
    std::unique_ptr<journal::Recorder> recorder_;
};

}  // namespace platform::host
