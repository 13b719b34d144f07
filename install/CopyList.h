// The copy list and its run: entries added by the script, then worked off in slices on
// idle calls with the Copy Files dialog, asking for a disk when no pending source is there.
#pragma once

#include "engine/Process.h"
#include "install/CopyEntry.h"
#include "install/CopyMethod.h"
#include "platform/kernel/DirectoryHandles.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

namespace install {

class CopyFilesDialog;
class ConsoleProgress;

class CopyList : public engine::Process {
public:
    CopyList();
    ~CopyList() override;

    // Puts the entry at the end and adds its expected size to totalBytes.
    void Append(std::unique_ptr<CopyEntry> entry, std::int64_t size);
    bool Empty() const { return entries.empty(); }

    // Prepares a run: the source directory from SRC and the Copy Files dialog.
    void BeginRun();
    // Several slices of the run, until a few milliseconds have passed, a dialog has to
    // wait for the user, or the run is over (then this object is gone). Always 1.
    int Step() override;
    // Picks the first entry whose source can be found and starts its copy method; 0 when
    // the list is exhausted.
    int Advance();

    std::list<std::unique_ptr<CopyEntry>> entries;
    std::unique_ptr<CopyEntry> currentEntry;
    std::unique_ptr<CopyMethod> currentMethod;
    std::string sourceDir;
    // Not owned: a script dialog deletes itself with its window.
    CopyFilesDialog* copyDialog = nullptr;
    // Expected bytes of the whole run; during a run 0 hides the bar and -1 the dialog.
    std::int64_t totalBytes = 0;
    std::int64_t doneBytes = 0;
    std::int32_t lastPercent = 0;
    // Set by the Source Disk dialog's OK, cleared when a source is found: an unattended
    // run that is answered the same way again cannot get anywhere.
    bool diskAnswered = false;
    // Images the disk changer put in without a user since a source was last found: an
    // unattended run tries every other image of the drive once before it gives up.
    std::size_t disksChanged = 0;

private:
    enum class Slice { More, Finished };
    // One unit of the run as the copy dialog's run knows it.
    Slice StepOnce();
    // The method has finished or failed: counts, logs or reports it.
    void AfterMethodStep(int more);
    void ShowProgress();
    // The list is exhausted: the dialog goes, the run gets a new empty list and this
    // object is deleted.
    void FinishRun();
    // No source of the list can be found in the source directory.
    void AskForDisk();

    std::unique_ptr<ConsoleProgress> console_;
    // The run's source and destination directories, each resolved once; let go when a
    // disk is asked for, since the next one may be in the drive.
    platform::kernel::DirectoryHandles directories_;
};

// The copy list of the running engine (the one the adding commands fill).
CopyList& CurrentCopyList();
// Gives the run a new empty copy list.
void ResetCopyList();

}  // namespace install
