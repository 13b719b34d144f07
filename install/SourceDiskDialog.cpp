/*
 * Asks for a source directory while a copy run stands still, and hands the answer back through the
 * SRC variable. The constructor notes the running process, opens the template and begins the wait.
 * OnOkCommand stores the edit's text in SRC, and the destructor copies SRC into the run and puts
 * the process back. When SRC's drive has a disk changer, the template first grows by a button and
 * a status line, and OK can change the disk itself when nobody is there to do so.
 */
#include "install/SourceDiskDialog.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "install/CopyFilesDialog.h"
#include "install/CopyList.h"
#include "install/DiskChanger.h"
#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/Console.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

#include <algorithm>

namespace install {

namespace gui = platform::gui;

namespace {

// The help topic of the Source Disk dialog.
constexpr int kHelpContext = 10;

// Dialog units the changer's rows add below the template's buttons: the button, then a
// status line of two text lines, room for a long image name.
constexpr int kChangerButtonHeight = 14;
constexpr int kChangerStatusHeight = 16;
// Gap, button, gap, status line and bottom margin: 4 + 14 + 2 + 16 + 4 = 40 dialog units.
// MakeChangerTemplate places the two controls with the same gaps, so the two must change together.
constexpr int kChangerRowHeight = 4 + kChangerButtonHeight + 2 + kChangerStatusHeight + 4;

constexpr gui::CommandEntry<SourceDiskDialog> kCommandMap[] = {
    gui::OnCommandId(gui::IDOK, &SourceDiskDialog::OnOkCommand),
    gui::OnCommandId(resources::IDC_NEXT_DISK, &SourceDiskDialog::OnNextDiskCommand),
};

}  // namespace

SourceDiskDialog::SourceDiskDialog(CopyList& run, const CopyEntry& entry)
    : run_(run), entry_(entry), resumeProcess_(engine::CurrentRun()->currentProcess) {
    helpContext = kHelpContext;
    templateName = std::string("#").append(std::to_string(resources::IDD_SOURCE_DISK));
    const gui::DialogTemplate* found = resources::FindDialog(templateName);
    gui::Window* parent = run.copyDialog != nullptr ? static_cast<gui::Window*>(run.copyDialog)
                                                    : gui::Application::Current()->MainWindow();
    // Kept as it was on opening, so that OnOkCommand can tell an untouched answer from a new
    // directory.
    shownSource_ = engine::Variables().GetVarById(resources::IDS_SRC_NAME);
    // 0 stands for a drive without a changer; the extra controls and the disk change in
    // OnOkCommand both depend on it.
    changerDrive_ = DiskChangerDrive(shownSource_).value_or(0);
    if (found != nullptr && changerDrive_ != 0) {
        MakeChangerTemplate(*found);
        found = &changerTemplate_;
    }
    if (found == nullptr || !Create(*found, parent))
        engine::ScriptError(resources::IDS_TEMPLATE_NOT_FOUND, {templateName});
    BeginWait();
}

SourceDiskDialog::~SourceDiskDialog() {
    // SRC is read here, not the edit, so an answer counts only if it was stored in SRC before the
    // dialog is deleted.
    run_.sourceDir = engine::Path(engine::Variables().GetVarById(resources::IDS_SRC_NAME)).Text();
    if (resumeProcess_ != nullptr) engine::CurrentRun()->currentProcess = resumeProcess_;
}

bool SourceDiskDialog::InitControls() {
    SetDlgItemText(resources::IDC_SOURCE_PATH, engine::Variables().GetVarById(resources::IDS_SRC_NAME));
    SetDlgItemText(resources::IDC_FILE_NAME, platform::kernel::CharUpper(entry_.source));
    SetDlgItemText(resources::IDC_DISK_TITLE, entry_.DiskName());
    return true;
}

bool SourceDiskDialog::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<SourceDiskDialog>(*this, kCommandMap, id, notifyCode) ||
           InstallDialog::OnCmdMsg(id, notifyCode);
}

void SourceDiskDialog::OnOkCommand() {
    const std::string source = GetDlgItemText(resources::IDC_SOURCE_PATH);
    // The disk is changed here only if OnNextDiskCommand has not done it already; a second change
    // would pass over the image just inserted.
    if (changerDrive_ != 0 && !diskChanged_ && source == shownSource_ && gui::CurrentBackend().Unattended()) {
        platform::kernel::WriteStandardError(InsertNextDisk(changerDrive_) + "\n");
        ++run_.disksChanged;
    }
    // SRC and diskAnswered must be set before Finish, whose deletion of the dialog runs the
    // destructor that reads SRC.
    engine::Variables().SetVarById(resources::IDS_SRC_NAME, source);
    run_.diskAnswered = true;
    Finish(gui::IDOK);  // deletes this object
}

void SourceDiskDialog::OnNextDiskCommand() {
    const std::string report = InsertNextDisk(changerDrive_);
    diskChanged_ = true;
    // A line of its own says which image is in the drive now: the caption stays the dialog's,
    // and a title bar would cut a long report. Without a window, a line on standard error.
    SetDlgItemText(resources::IDC_CHANGER_STATUS, report);
    if (gui::CurrentBackend().Unattended()) platform::kernel::WriteStandardError(report + "\n");
}

void SourceDiskDialog::MakeChangerTemplate(const gui::DialogTemplate& base) {
    changerControls_.assign(base.controls.begin(), base.controls.end());
    int buttonsBottom = 0;
    for (const gui::ControlTemplate& control : changerControls_)
        buttonsBottom = std::max(buttonsBottom, control.y + control.height);
    changerControls_.push_back({resources::IDC_NEXT_DISK, "BUTTON",
                                resources::LoadString(resources::IDS_NEXT_DISK).value_or(std::string_view()),
                                gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::BS_PUSHBUTTON,
                                (base.width - 50) / 2, buttonsBottom + 4, 50, kChangerButtonHeight});
    changerControls_.push_back({resources::IDC_CHANGER_STATUS, "STATIC", "",
                                gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_GROUP | gui::SS_CENTER, 4,
                                buttonsBottom + 4 + kChangerButtonHeight + 2, base.width - 8, kChangerStatusHeight});
    changerTemplate_ = base;
    // The row is added to the full height, so the template's own margin below its buttons is kept.
    changerTemplate_.height = base.height + kChangerRowHeight;
    changerTemplate_.controls = changerControls_;
}

}  // namespace install
