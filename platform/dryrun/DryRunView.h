// The view a dry run runs against, so that neither the engine nor a program it starts
// changes the machine: an overlay over the machine directory in a mount namespace of the
// run's own where the system allows one, else a copy of the machine in which programs are
// not started. A machine that does not exist yet is made in the view.
#pragma once

#include "platform/journal/ChangePlan.h"

#include <filesystem>
#include <memory>
#include <string>

namespace platform::dryrun {

class CopyView;
class OverlayView;
class ViewDirectory;

// Set to "copy", the environment variable SETUP_DRY_RUN_VIEW makes the copy the view even
// where an overlay could be mounted (tests of that way use it).
inline constexpr const char* kViewVariable = "SETUP_DRY_RUN_VIEW";

class DryRunView {
public:
    // Before the machine opens, while the process has one thread. Throws ViewError.
    explicit DryRunView(const std::filesystem::path& machineDirectory);
    // Unmounts and removes the view.
    ~DryRunView();
    DryRunView(const DryRunView&) = delete;
    DryRunView& operator=(const DryRunView&) = delete;

    // The machine directory the run uses.
    const std::filesystem::path& MachineDirectory() const { return directory_; }
    // The view's own directory (its layers, or the copy), which the run writes to.
    const std::filesystem::path& ViewPath() const;
    // Whether programs the run starts see only the view; if not, none may start.
    bool ContainsPrograms() const { return containsPrograms_; }
    // False when a signal stopped the view before it held the whole machine: the run ends
    // at once, and what it did there is no plan.
    bool Complete() const;
    // Why the view is a copy, for the one line that says so; empty for an overlay.
    const std::string& CopyReason() const { return copyReason_; }

    // What the run changed: its journal, and what its programs changed beyond it, in the
    // machine's own host paths.
    journal::ChangePlan Plan(journal::JournalDatabase& database, journal::RunId run) const;

private:
    // Destroyed in reverse: the overlay is unmounted before its directory goes.
    std::unique_ptr<ViewDirectory> view_;
    std::unique_ptr<OverlayView> overlay_;
    std::unique_ptr<CopyView> copy_;
    // The machine as the kernel names its host paths (absolute, as given).
    std::filesystem::path machine_;
    std::filesystem::path directory_;
    journal::HostNames names_;
    bool containsPrograms_ = true;
    std::string copyReason_;
};

}  // namespace platform::dryrun
