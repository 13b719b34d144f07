// The "Source Disk" dialog: asks for the disk that holds the first pending file while the
// copy run waits, and gives the run the new source directory.
#pragma once

#include "engine/Process.h"
#include "platform/gui/DialogTemplate.h"
#include "ui/InstallDialog.h"

#include <string>
#include <vector>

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
    // OK: the edit's drive and directory become SRC. Without a user, a drive with a disk
    // changer gets its next image first, unless the answer named another directory.
    void OnOkCommand();
    // "&Next disk", shown when SRC's drive holds several images: the next image goes in.
    void OnNextDiskCommand();

private:
    // Template 109 with the "&Next disk" button below its buttons.
    void MakeChangerTemplate(const platform::gui::DialogTemplate& base);

    CopyList& run_;
    const CopyEntry& entry_;
    engine::Process* resumeProcess_;
    std::string shownSource_;
    char changerDrive_ = 0;
    bool diskChanged_ = false;
    std::vector<platform::gui::ControlTemplate> changerControls_;
    platform::gui::DialogTemplate changerTemplate_{};
};

}  // namespace install
