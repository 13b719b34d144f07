/*
 * Gives a dialog its Help button, its help command and a modal run. OnInitDialog attaches a
 * HelpButton when the template has that control; the button leaves the window that lost the focus
 * in savedFocus, and OnHelp uses up that handle after showing help. RunModal puts the dialog into
 * the run's currentDialog, which the constructor alone does not do here.
 */
#include "ui/DialogWithHelp.h"

#include "engine/Diagnostics.h"
#include "engine/RunState.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "resources/ResourceIds.h"
#include "ui/HelpButton.h"

namespace ui {

namespace gui = platform::gui;

// The null creator means this class is a base only and is not created by name.
const gui::RuntimeClass DialogWithHelp::classDialogWithHelp = {"DialogWithHelp", sizeof(DialogWithHelp),
                                                               &gui::Dialog::classDialog, nullptr};

namespace {

const gui::ClassRegistration registration(DialogWithHelp::classDialogWithHelp);

constexpr int kContextHelpCommand = 32651;

// One flag for all dialogs: the "No help" box runs a nested loop in which F1 could ask again.
bool helpInProgress = false;

constexpr gui::CommandEntry<DialogWithHelp> kCommandMap[] = {
    gui::OnCommandId(gui::ID_HELP_COMMAND, &DialogWithHelp::OnHelp),
    gui::OnCommandId(kContextHelpCommand, &DialogWithHelp::OnHelp),
};

}  // namespace

DialogWithHelp::DialogWithHelp() = default;

DialogWithHelp::DialogWithHelp(const gui::DialogTemplate* dialogTemplate, gui::Window* parent)
    : Dialog(dialogTemplate, parent) {}

DialogWithHelp::~DialogWithHelp() = default;

int DialogWithHelp::RunModal() {
    engine::RunState* run = engine::CurrentRun();
    gui::Application* app = gui::Application::Current();
    gui::Window* remembered = run->currentDialog;
    run->currentDialog = this;
    gui::Window* mainWindow = app->MainWindow();
    if (mainWindow != nullptr) mainWindow->EnableWindow(false);
    // The loop may end with this object deleted: only locals, the run and the application
    // from here on.
    const int result = DoModal();
    // The main window is asked for again, since it may have gone during the loop.
    if (gui::Window* main = app->MainWindow()) main->EnableWindow(true);
    // An InstallDialog is already current from its constructor, so remembered is then this dialog.
    // It may be deleted by now, and writing it back would leave a dangling pointer; its destructor
    // restores ownerDialog instead.
    if (remembered != this) run->currentDialog = remembered;
    return result;
}

bool DialogWithHelp::OnInitDialog() {
    Dialog::OnInitDialog();
    if (GetDlgItem(resources::IDC_HELP_BUTTON) != nullptr) {
        helpButton_ = std::make_unique<HelpButton>(*this);
        helpButton_->SubclassDlgItem(resources::IDC_HELP_BUTTON, *this);
        if (helpContext == 0) helpButton_->EnableWindow(false);
    }
    return true;
}

bool DialogWithHelp::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<DialogWithHelp>(*this, kCommandMap, id, notifyCode) || Dialog::OnCmdMsg(id, notifyCode);
}

void DialogWithHelp::OnHelp() {
    if (helpInProgress) return;
    helpInProgress = true;
    // The handle is taken while the object surely exists; afterwards it tells whether this dialog
    // is still there.
    const gui::WindowHandle self = GetSafeHwnd();
    if (helpContext != 0) {
        engine::CurrentRun()->ShowHelp(gui::HELP_CONTEXT, static_cast<unsigned long>(helpContext));
    } else {
        engine::AskUser(resources::IDS_NO_HELP, resources::IDS_MESSAGE, gui::MB_OK);
    }
    // The box's nested loop may have ended the dialog, object and all.
    if (gui::Window::FromHandle(self) == this && savedFocus != 0) {
        if (gui::Window* focus = gui::Window::FromHandle(savedFocus)) gui::SetFocus(focus);
        // Used once: help asked for later without the button must not move the focus to an old
        // window.
        savedFocus = 0;
    }
    helpInProgress = false;
}

}  // namespace ui
