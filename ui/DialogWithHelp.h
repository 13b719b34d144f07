// A dialog with a Help button that opens the help file at the dialog's help context, and a
// modal run that keeps the main window disabled.
#pragma once

#include "platform/gui/Dialog.h"

#include <cstdint>
#include <memory>

namespace ui {

class HelpButton;
class InstallDialog;

class DialogWithHelp : public platform::gui::Dialog {
public:
    static const platform::gui::RuntimeClass classDialogWithHelp;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classDialogWithHelp; }

    DialogWithHelp();
    explicit DialogWithHelp(const platform::gui::DialogTemplate* dialogTemplate,
                            platform::gui::Window* parent = nullptr);
    ~DialogWithHelp() override;

    // The modal run: the dialog is the run's current dialog and the main window is
    // disabled for exactly the time of the modal loop. Returns the loop's result.
    int RunModal();

    // Attaches the HelpButton to control 1000 and disables it when there is no help context.
    bool OnInitDialog() override;
    bool OnCmdMsg(int id, int notifyCode) override;

    // The help at helpContext, or the "No help" box; then the focus goes back to where it was
    // before the Help button took it.
    void OnHelp();

    // The help context number given to the help viewer; 0: the dialog has no help.
    std::int32_t helpContext = 0;
    // The window that had the focus just before the Help button got it (a handle, because the
    // window may be gone by the time help is over); 0: none.
    platform::gui::WindowHandle savedFocus = 0;
    // The script dialog that was current when this one was constructed.
    InstallDialog* ownerDialog = nullptr;

private:
    std::unique_ptr<HelpButton> helpButton_;
};

}  // namespace ui
