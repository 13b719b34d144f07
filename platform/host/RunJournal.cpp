/*
 * Carries the journal of one run from before the machine opens until after the run ends. The
 * constructor either locks the machine's journal or points the machine at a dry run's view; Start
 * then makes the recorder, and End closes the record and, for a dry run, reads it back to print
 * the plan. Failures before the run turn into HostOptionError, while those in End are only
 * printed.
 */
#include "platform/host/RunJournal.h"

#include "platform/confine/OutsideHelper.h"
#include "platform/dryrun/DryRunView.h"
#include "platform/dryrun/ViewError.h"
#include "platform/host/SignalWatch.h"
#include "platform/host/TestSignal.h"
#include "platform/journal/ChangeReport.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/JournalLock.h"
#include "platform/journal/MachineLayout.h"
#include "platform/journal/Recorder.h"
#include "platform/kernel/Process.h"
#include "platform/registry/Registry.h"

#include <iostream>

namespace platform::host {

// Does nothing once the lock is held, so the constructor and Start can both call it.
void RunJournal::LockJournal(const std::filesystem::path& machineDirectory) {
    if (lock_) return;
    RaiseTestSignalAt("journal-lock");
    try {
        // A signal ends the wait: the run never started, and ends with 1.
        lock_ = std::make_unique<journal::JournalLock>(machineDirectory, std::cerr,
                                                       "setup-engine: waiting for another run on this machine to end",
                                                       EndingSignalCame);
    } catch (const journal::JournalError& error) {
        throw HostOptionError(error.what());
    }
}

// A dry run records even with --no-journal, because its plan is read from the journal kept in the
// view.
RunJournal::RunJournal(const HostOptions& options, kernel::MachineOptions& machine)
    : enabled_(options.journal || options.dryRun), dryRun_(options.dryRun) {
    if (enabled_ && !dryRun_) {
        // A machine made by this run is locked once it is there (Start).
        std::error_code error;
        if (std::filesystem::is_directory(machine.directory, error)) LockJournal(machine.directory);
        // Taken before the machine opens, so that Start can hand the recorder the layout as it was
        // until then.
        layout_ = std::make_unique<journal::MachineLayout>(journal::MachineLayout::Of(machine.directory));
    }
    if (!dryRun_) return;
    HoldEndingSignals();
    try {
        view_ = std::make_unique<dryrun::DryRunView>(machine.directory);
    } catch (const dryrun::ViewError& error) {
        throw HostOptionError(error.what());
    }
    // The caller's options are changed in place, so the machine opened from them is the view.
    machine.directory = view_->MachineDirectory();
    if (view_->ContainsPrograms()) return;
    std::cerr << "setup-engine: the dry run works on a copy of the machine (" << view_->CopyReason()
              << "), so the programs the script starts are not run.\n";
    kernel::HoldProgramStarts(
        [](const std::string& commandLine) { std::cerr << "Dry run: would start " << commandLine << "\n"; });
}

RunJournal::~RunJournal() {
    // The recorder goes before the view that holds its journal. lock_ is destroyed after this
    // body, so it outlasts the recorder.
    recorder_.reset();
    // The registry of the view is closed before the view goes.
    if (!view_) return;
    registry::CloseRegistry();
    view_.reset();
    // A confined run cannot remove the view's directory from its parent; the helper outside does.
    confine::OutsideHelper::Finish();
}

void RunJournal::Start(const HostOptions& options) {
    if (!enabled_) return;
    // Takes the lock only if the constructor found no machine directory to lock.
    if (!dryRun_) LockJournal(kernel::Machine::Current().Directory());
    try {
        recorder_ = std::make_unique<journal::Recorder>(options.Script(), options.ScriptSwitches());
        if (layout_) recorder_->RecordLayoutChanges(*layout_);
    } catch (const journal::JournalError& error) {
        throw HostOptionError(error.what());
    }
}

std::filesystem::path RunJournal::TemporaryDirectory() const {
    return view_ ? view_->ViewPath() : std::filesystem::path();
}

void RunJournal::End(int exitCode) {
    // Without a recorder, journalling is off or Start did not succeed, and there is no record to
    // end.
    if (!recorder_) return;
    try {
        // The record is ended first, so that the plan below is read from a finished run.
        recorder_->EndRun(exitCode);
        if (!dryRun_) return;
        journal::JournalDatabase database(view_->MachineDirectory(), journal::JournalDatabase::Mode::Read);
        const auto run = database.Run(recorder_->Run());
        std::cout << "Dry run of " << run->script;
        for (const std::string& argument : run->arguments) std::cout << " " << argument;
        if (!view_->Complete()) {
            std::cout << " (exit code " << exitCode
                      << ") ended before its view was made; the machine was not changed.\n";
            return;
        }
        std::cout << " (exit code " << exitCode << "); the machine was not changed. The run would make:\n";
        journal::WritePlanText(std::cout, view_->Plan(database, run->id));
        std::cout.flush();
    } catch (const std::exception& error) {
        // Printed and not thrown: the exit code is already settled, and a journal failure leaves
        // it as it is.
        std::cerr << "setup-engine: the change journal: " << error.what() << "\n";
    }
}

}  // namespace platform::host
