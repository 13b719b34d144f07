/*
 * Chooses where a dry run works and later turns what it did into a change plan. The constructor
 * goes through the ways in order: a fresh directory for a machine that does not exist, an overlay
 * in a mount namespace, then a copy when the overlay is ruled out or refused. That choice settles
 * directory_, names_ and containsPrograms_, on which Plan and the accessors rely.
 */
#include "platform/dryrun/DryRunView.h"

#include "platform/dryrun/CopyView.h"
#include "platform/dryrun/MountNamespace.h"
#include "platform/dryrun/OverlayView.h"
#include "platform/dryrun/UpperChanges.h"
#include "platform/dryrun/ViewDirectory.h"
#include "platform/dryrun/ViewError.h"
#include "platform/kernel/FileUse.h"

#include <cstdlib>
#include <set>

namespace platform::dryrun {

namespace fs = std::filesystem;

namespace {

// The machine's host path as the kernel forms it (Machine::Open): absolute, normal, no
// trailing separator.
fs::path KernelForm(const fs::path& directory) {
    std::error_code error;
    fs::path absolute = fs::absolute(directory, error).lexically_normal();
    // "/srv/m/" normalizes to a path with an empty file name, so its parent "/srv/m" is taken; "/"
    // has no file name either and is kept.
    if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    return absolute;
}

}  // namespace

const fs::path& DryRunView::ViewPath() const { return view_->Path(); }

DryRunView::DryRunView(const fs::path& machineDirectory) : machine_(KernelForm(machineDirectory)) {
    std::error_code error;
    const bool exists = fs::is_directory(machine_, error);
    view_ = std::make_unique<ViewDirectory>(ViewBase(machine_));
    if (!exists) {
        // Nothing of the user's can be touched: the run makes its new machine in the view.
        directory_ = view_->Path() / "machine";
        // Maps the view's paths back to the machine's in the plan; the overlay way leaves names_
        // empty, since there the run already uses the machine's own path.
        names_ = {{directory_.string(), machine_.string()}};
        return;
    }
    // Mounts and the copy take the machine's real directory, not a link to it.
    const fs::path real = fs::canonical(machine_, error);
    if (error) throw ViewError("dry run: cannot resolve \"" + machine_.string() + "\": " + error.message());
    const char* forced = std::getenv(kViewVariable);
    if (forced != nullptr && std::string(forced) == "copy") {
        copyReason_ = std::string(kViewVariable) + "=copy";
    } else if (const NamespaceEntry entry = EnterMountNamespace(); !entry.entered) {
        copyReason_ = entry.reason;
    } else {
        try {
            overlay_ = std::make_unique<OverlayView>(view_->Path(), real, entry.userNamespace);
            directory_ = machine_;
            kernel::SetFileBelow([view = overlay_.get()](int directory, const std::string& name, struct stat& below) {
                return view->Below(directory, name, below);
            });
            return;
        } catch (const ViewError& refused) {
            // A refusal here is not final: its text becomes the reason and control falls through
            // to the copy.
            copyReason_ = refused.what();
        }
    }
    copy_ = std::make_unique<CopyView>(view_->Path(), real);
    kernel::SetFileBelow([view = copy_.get()](int directory, const std::string& name, struct stat& below) {
        return view->Below(directory, name, below);
    });
    directory_ = copy_->Directory();
    names_ = {{directory_.string(), machine_.string()}};
    containsPrograms_ = false;
}

DryRunView::~DryRunView() {
    // The hook holds a plain pointer to the overlay or the copy, so it is cleared before the
    // members are destroyed.
    if (overlay_ || copy_) kernel::SetFileBelow(nullptr);
}

bool DryRunView::Complete() const { return !copy_ || copy_->Complete(); }

journal::ChangePlan DryRunView::Plan(journal::JournalDatabase& database, journal::RunId run) const {
    journal::ChangePlan plan = journal::BuildChangePlan(database, run, names_);
    if (!overlay_) return plan;
    std::set<std::string> journaled;
    // The upper layer holds the journaled work as well, so these host paths keep it from being
    // listed twice.
    for (const journal::EntryRecord& entry : database.Entries(run)) journaled.insert(entry.host);
    AddUpperChanges(plan, {overlay_->Upper(), overlay_->Lower(), machine_}, journaled);
    return plan;
}

}  // namespace platform::dryrun
