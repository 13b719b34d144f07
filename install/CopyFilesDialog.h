// The "Copy Files" dialog of a copy run: the names of the file being copied and the
// progress bar. Its Cancel asks the cancel question of every script dialog.
#pragma once

#include "ui/InstallDialog.h"

#include <cstdint>

namespace ui {
class Thermometer;
}

namespace install {

class CopyFilesDialog : public ui::InstallDialog {
public:
    // Becomes the current dialog and creates its window from template 108, hidden.
    CopyFilesDialog();

    bool InitControls() override;
    // The bar shows the percentage; no repaint when it has not changed.
    void SetPercent(std::int32_t percent);

private:
    // Not owned: the control owns it.
    ui::Thermometer* progressBar_ = nullptr;
};

}  // namespace install
