// Shows DST with a judgement of it: an existing installation, a directory holding
// something else, or a new one.
#pragma once

#include "ui/InstallDialog.h"

namespace ui {

class ConfirmDestination : public InstallDialog {
public:
    static const platform::gui::RuntimeClass classConfirmDestination;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classConfirmDestination; }

    bool InitControls() override;
};

}  // namespace ui
