#include "install/SourceDiskDialog.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "engine/SetupApp.h"
#include "engine/VariableTable.h"
#include "install/CopyFilesDialog.h"
#include "install/CopyList.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "platform/kernel/CharCase.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"

namespace install {

namespace gui = platform::gui;

namespace {

// The help topic of the Source Disk dialog.
constexpr int kHelpContext = 10;

constexpr gui::CommandEntry<SourceDiskDialog> kCommandMap[] = {
    gui::OnCommandId(gui::IDOK, &SourceDiskDialog::OnOkCommand),
};

}  // namespace

SourceDiskDialog::SourceDiskDialog(CopyList& run, const CopyEntry& entry)
    : run_(run), entry_(entry), resumeProcess_(engine::SetupApp::Instance()->currentProcess) {
    helpContext = kHelpContext;
    templateName = "#" + std::to_string(resources::IDD_SOURCE_DISK);
    const gui::DialogTemplate* found = resources::FindDialog(templateName);
    gui::Window* parent = run.copyDialog != nullptr ? static_cast<gui::Window*>(run.copyDialog)
                                                    : engine::SetupApp::Instance()->MainWindow();
    if (found == nullptr || !Create(*found, parent))
        engine::ScriptError(resources::IDS_TEMPLATE_NOT_FOUND, {templateName});
    BeginWait();
}

SourceDiskDialog::~SourceDiskDialog() {
    run_.sourceDir = engine::Path(engine::Variables().GetVarById(resources::IDS_SRC_NAME)).Text();
    if (resumeProcess_ != nullptr) engine::SetupApp::Instance()->currentProcess = resumeProcess_;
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
    engine::Variables().SetVarById(resources::IDS_SRC_NAME, GetDlgItemText(resources::IDC_SOURCE_PATH));
    run_.diskAnswered = true;
    Finish(gui::IDOK);  // deletes this object
}

}  // namespace install
