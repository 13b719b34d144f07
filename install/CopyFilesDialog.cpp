/*
 * Creates the dialog from a numbered template and drives its bar on a scale of 0 to 100.
 */
#include "install/CopyFilesDialog.h"

#include "resources/ResourceIds.h"
#include "ui/Thermometer.h"

namespace install {

CopyFilesDialog::CopyFilesDialog() {
    templateName = "#" + std::to_string(resources::IDD_COPY_FILES);
    CreateModeless();
}

bool CopyFilesDialog::InitControls() {
    // Null when the control is missing or of another type; SetPercent then does nothing.
    progressBar_ = dynamic_cast<ui::Thermometer*>(GetDlgItem(resources::IDC_THERMOMETER));
    if (progressBar_ != nullptr) {
        progressBar_->SetRange(100);
        progressBar_->SetPos(0);
        progressBar_->ShowPercent(true);
    }
    return true;
}

void CopyFilesDialog::SetPercent(std::int32_t percent) {
    if (progressBar_ != nullptr) progressBar_->SetPos(static_cast<std::uint32_t>(percent));
}

}  // namespace install
