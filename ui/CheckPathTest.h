// Shows, while a path is typed into edit 1001, what exists along it (the PathStatus number).
#pragma once

#include "ui/InstallDialog.h"

namespace ui {

class CheckPathTest : public InstallDialog {
public:
    static const platform::gui::RuntimeClass classCheckPathTest;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classCheckPathTest; }

    bool OnCmdMsg(int id, int notifyCode) override;
    void OnPathChanged();
};

}  // namespace ui
