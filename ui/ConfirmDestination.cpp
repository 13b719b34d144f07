/*
 * Fills a dialog that shows the chosen destination and a verdict on it. InitControls reads the
 * destination variable, InstallationStatus probes the disk for it and for marker files below it,
 * and StatusText turns the resulting path status into a string id. The statuses change meaning on
 * the way: after the probe, PATH_IS_FILE stands for a marker file that was found, not for the
 * destination.
 */
#include "ui/ConfirmDestination.h"

#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "resources/ResourceIds.h"
#include "ui/SetItemText.h"

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass ConfirmDestination::classConfirmDestination = {"ConfirmDestination", sizeof(ConfirmDestination),
                                                                       &InstallDialog::classInstallDialog,
                                                                       &gui::CreateByName<ConfirmDestination>};

namespace {

const gui::ClassRegistration registration(ConfirmDestination::classConfirmDestination);

// What exists at the destination: an installation holds mvxinst.ini or, without it, the
// file system driver below vxd.
int InstallationStatus(engine::Path path) {
    int status = path.PathStatus();
    if (status == engine::PATH_IS_FILE) {
        // The options dialog never accepts a file; taken for an installation, it would be
        // written over.
        return engine::PATH_FILE_IN_MIDDLE;
    }
    if (status == engine::PATH_IS_DIRECTORY) {
        path.AppendComponent("mvxinst.ini");
        status = path.PathStatus();
        if (status != engine::PATH_IS_FILE) {
            // Takes the ini name off again so that the driver is looked for below the destination:
            // C:\APP\mvxinst.ini becomes C:\APP\vxd\mvxfsd.vxd.
            path.StripComponents(1);
            path.AppendComponent("vxd\\mvxfsd.vxd");
            status = path.PathStatus();
        }
    } else if (status == engine::PATH_LAST_MISSING) {
        // Here the destination itself is the missing last part. Left as it is, the status would be
        // worded by StatusText as an existing directory instead of a new one.
        status = engine::PATH_DIRECTORY_MISSING;
    }
    return status;
}

int StatusText(int status) {
    switch (status) {
    case engine::PATH_IS_FILE: return resources::IDS_EXISTING_DIRECTORY;
    case engine::PATH_LAST_MISSING: return resources::IDS_EXISTING_OTHER_DIRECTORY;
    case engine::PATH_DIRECTORY_MISSING: return resources::IDS_NEW_DIRECTORY;
    default: return resources::IDS_BAD_DIRECTORY;
    }
}

}  // namespace

bool ConfirmDestination::InitControls() {
    engine::VariableTable& variables = engine::Variables();
    const std::string destination = variables.GetVarById(resources::IDS_DST_NAME);
    SetItemTextById(*this, resources::IDC_STATUS, StatusText(InstallationStatus(engine::Path(destination))));
    SetDlgItemText(resources::IDC_DIRECTORY, destination);
    // The template may lack these two fields; the presence of the Windows directory's control
    // decides for both.
    if (GetDlgItem(resources::IDC_WINDOWS_DIR) != nullptr) {
        SetDlgItemText(resources::IDC_WINDOWS_DIR, variables.GetVarById(resources::IDS_WINDIR_NAME));
        SetDlgItemText(resources::IDC_SYSTEM_DIR, variables.GetVarById(resources::IDS_WINSYSDIR_NAME));
    }
    return true;
}

}  // namespace ui
