// The base of every script dialog: a modeless dialog from a named template that the engine
// waits on until one of its buttons ends it, leaving the button's id in DIALOGSTATUS.
#pragma once

#include "engine/Command.h"
#include "ui/DialogWithHelp.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class DialogWait;

class InstallDialog : public DialogWithHelp {
public:
    static const platform::gui::RuntimeClass classInstallDialog;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classInstallDialog; }

    // Both constructors make the new dialog the run's current dialog, remembering
    // the one before as ownerDialog. The default one serves creation by class name.
    InstallDialog();
    InstallDialog(const platform::gui::DialogTemplate* dialogTemplate, platform::gui::Window* parent);
    // Gives the current dialog back to ownerDialog and ends the wait.
    ~InstallDialog() override;

    // The arguments of the "dialog" command after the class name: the template name, then
    // optionally a help context.
    virtual engine::CommandResult ParseArgs(engine::TokenPos position);
    // Creates the window from templateName ("NAME" or "#number") over ownerDialog or the main
    // window; a template the program does not hold is a fatal script error, and false.
    virtual bool CreateModeless();
    // Makes the dialog's wait process the current process: no script line runs until the
    // dialog ends.
    virtual DialogWait* BeginWait();
    // Sets DIALOGSTATUS and ends the dialog; the object deletes itself with its window.
    virtual void Finish(std::int32_t status);
    // The subclasses' hook at the end of the initialisation; true lets the focus go to the
    // first control that takes it.
    virtual bool InitControls() { return true; }

    // Centres the dialog on its parent, blocks the dialog it opens over, then InitControls.
    bool OnInitDialog() override;
    // Gives the blocked windows back and makes the dialog it was opened over active again.
    void OnDestroy() override;
    bool OnCmdMsg(int id, int notifyCode) override;
    // The close box and Esc: the Cancel command, so that answers record the Cancel button.
    void OnClose() override;
    // The only place a script dialog is deleted: after its window is gone.
    void PostNcDestroy() override { delete this; }

    // Buttons 1 and 3 to 7: Finish with the button's id.
    void OnEndCommand(int id);
    // Button 2 and the close request: the cancel question; Yes ends the dialog with 2 and
    // the run with exit code 1, No leaves everything as it was.
    void OnCancelRequest();

    // The name of the template resource, as the script gave it.
    std::string templateName;

private:
    // A dialog opened over another dialog blocks it, and the other windows that one owns, as
    // a modal dialog disables its owner: keys and clicks reach only the dialog on top. The
    // main window stays live: its close box asks the cancel question at any time.
    void BlockOwner();

    std::unique_ptr<DialogWait> waitProcess_;
    // The windows BlockOwner disabled, by handle: one may be gone when this dialog ends.
    std::vector<platform::gui::WindowHandle> blocked_;
};

}  // namespace ui
