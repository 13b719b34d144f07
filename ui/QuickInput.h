// The simplest script dialog: edit 130 bound to a script variable.
#pragma once

#include "ui/InstallDialog.h"

#include <string>

namespace ui {

class QuickInput : public InstallDialog {
public:
    static const platform::gui::RuntimeClass classQuickInput;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classQuickInput; }

    // The InstallDialog arguments, then the variable name as an unquoted word.
    engine::CommandResult ParseArgs(engine::TokenPos position) override;
    // The edit shows the variable's value (empty when it is undefined).
    bool InitControls() override;
    bool OnCmdMsg(int id, int notifyCode) override;

    // OK: the edit's text goes into the variable, then the dialog ends with 1.
    void OnOkCommand();

    std::string variableName;
};

}  // namespace ui
