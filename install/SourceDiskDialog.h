// The "Source Disk" dialog: asks for the disk that holds the first pending file while the
// copy run waits, and gives the run the new source directory.
#pragma once

#include "engine/Process.h"
#include "ui/InstallDialog.h"

namespace install {

class CopyEntry;
class CopyList;

class SourceDiskDialog : public ui::InstallDialog {
public:
    // Becomes the current dialog, opens template 109 centred on the run's Copy Files
    // dialog, and waits: the copy run is suspended until the dialog ends.
    SourceDiskDialog(CopyList& run, const CopyEntry& entry);
    // Gives the run the source directory in SRC and makes it the current process again.
    ~SourceDiskDialog() override;

    bool InitControls() override;
    bool OnCmdMsg(int id, int notifyCode) override;
    // OK: the edit's drive and directory become SRC.
    void OnOkCommand();

private:
    CopyList& run_;
    const CopyEntry& entry_;
    engine::Process* resumeProcess_;
};

}  // namespace install
