// The change journal of one run of setup-engine: every change recorded in the machine's
// journal, or for a dry run, the run pointed at a view of the machine and its plan printed
// at the end.
#pragma once

#include "platform/host/HostOptions.h"
#include "platform/kernel/Machine.h"

#include <filesystem>
#include <memory>

namespace platform::dryrun {
class DryRunView;
}  // namespace platform::dryrun
namespace platform::journal {
class JournalLock;
class MachineLayout;
class Recorder;
}  // namespace platform::journal

namespace platform::host {

class RunJournal {
public:
    // Before the machine opens and before any thread starts: a dry run builds its view and
    // points the machine there. Throws HostOptionError with one line when the journal or the
    // view cannot be made.
    RunJournal(const HostOptions& options, kernel::MachineOptions& machine);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // Once the machine is open: starts recording.
    void Start(const HostOptions& options);
    // After the run (and a restart of the machine): records the end; a dry run prints its
    // plan on standard output.
    void End(int exitCode);
    // The temporary directory of the run: a dry run's view; empty for other runs.
    std::filesystem::path TemporaryDirectory() const;

private:
    // A recorded run waits for the journal while another run records into it, so the runs
    // of one machine are recorded one after the other.
    void LockJournal(const std::filesystem::path& machineDirectory);

    bool enabled_;
    bool dryRun_;
    std::unique_ptr<journal::JournalLock> lock_;
    std::unique_ptr<journal::MachineLayout> layout_;
    std::unique_ptr<dryrun::DryRunView> view_;
    std::unique_ptr<journal::Recorder> recorder_;
};

}  // namespace platform::host
