/*
 * Carries a script dialog from its arguments to its deletion. ParseArgs stores the template name
 * and help context, CreateModeless makes the window, whose OnInitDialog blocks the owner and calls
 * InitControls, and BeginWait makes the engine wait. A button command reaches Finish, which
 * records the status and ends the dialog. Nested dialogs form a chain: currentDialog is the
 * newest, and ownerDialog links each to the script dialog before it.
 */
#include "ui/InstallDialog.h"

#include "ui/CancelQuestion.h"

#include "engine/Diagnostics.h"
#include "engine/RunState.h"
#include "engine/VariableTable.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "resources/ResourceIds.h"
#include "resources/Resources.h"
#include "ui/DialogWait.h"

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass InstallDialog::classInstallDialog = {
    "InstallDialog", sizeof(InstallDialog), &DialogWithHelp::classDialogWithHelp, &gui::CreateByName<InstallDialog>};

namespace {

const gui::ClassRegistration registration(InstallDialog::classInstallDialog);

// Not constexpr: the Help entry converts a member pointer of the base class.
const gui::CommandEntry<InstallDialog> kCommandMap[] = {
    gui::OnCommandIds(gui::IDOK, gui::IDOK, &InstallDialog::OnEndCommand),
    gui::OnCommandIds(3, 7, &InstallDialog::OnEndCommand),
    gui::OnCommandId(gui::IDCANCEL, &InstallDialog::OnCancelRequest),
    gui::OnCommandId<InstallDialog>(resources::IDC_HELP_BUTTON, &InstallDialog::OnHelp),
};

// The cast gives null when there is no current dialog or it is not a script dialog, so ownerDialog
// links script dialogs only.
InstallDialog* BecomeCurrent(InstallDialog* dialog) {
    engine::RunState* run = engine::CurrentRun();
    InstallDialog* owner = dynamic_cast<InstallDialog*>(run->currentDialog);
    run->currentDialog = dialog;
    return owner;
}

}  // namespace

InstallDialog::InstallDialog() { ownerDialog = BecomeCurrent(this); }

InstallDialog::InstallDialog(const gui::DialogTemplate* dialogTemplate, gui::Window* parent)
    : DialogWithHelp(dialogTemplate, parent) {
    ownerDialog = BecomeCurrent(this);
}

InstallDialog::~InstallDialog() {
    waitProcess_.reset();
    engine::RunState* run = engine::CurrentRun();
    // Only the current dialog hands over to its owner; if another has become current meanwhile,
    // that one stays.
    if (run != nullptr && run->currentDialog == this) run->currentDialog = ownerDialog;
}

// The help context is optional: "ASK" 12 sets helpContext to 12, while "ASK" alone leaves it 0.
// The position returned is the first token not read, where a subclass goes on parsing.
engine::CommandResult InstallDialog::ParseArgs(engine::TokenPos position) {
    if (!position->IsString()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    templateName = position->text;
    ++position;
    if (position->IsNumber()) {
        helpContext = position->number;
        ++position;
    }
    return engine::CommandResult::Next(position);
}

bool InstallDialog::CreateModeless() {
    const gui::DialogTemplate* found = resources::FindDialog(templateName);
    gui::Window* parent =
        ownerDialog != nullptr ? static_cast<gui::Window*>(ownerDialog) : gui::Application::Current()->MainWindow();
    // A template that is missing and a window that cannot be created end in the same script error.
    if (found != nullptr && Create(*found, parent)) return true;
    engine::ScriptError(resources::IDS_TEMPLATE_NOT_FOUND, {templateName});
    return false;
}

DialogWait* InstallDialog::BeginWait() {
    // A second call uses the same process again.
    if (!waitProcess_) waitProcess_ = std::make_unique<DialogWait>(*this);
    engine::CurrentRun()->currentProcess = waitProcess_.get();
    return waitProcess_.get();
}

void InstallDialog::Finish(std::int32_t status) {
    // The variable is set first because ending a modeless dialog deletes the object; callers must
    // not touch a member after Finish either.
    engine::Variables().SetVarNumber("DIALOGSTATUS", status);
    // A modeless dialog's window goes now, and PostNcDestroy deletes the object; a modal run
    // ends its loop with the status instead.
    EndDialog(status);
}

bool InstallDialog::OnInitDialog() {
    DialogWithHelp::OnInitDialog();
    CenterWindow();
    BlockOwner();
    return InitControls();
}

void InstallDialog::BlockOwner() {
    gui::Window* owner = GetParent();
    if (dynamic_cast<gui::Dialog*>(owner) == nullptr) return;
    std::vector<gui::Window*> windows = owner->OwnedWindows();
    windows.insert(windows.begin(), owner);
    for (gui::Window* window : windows) {
        // This dialog is itself among the owner's windows and must stay enabled. Windows already
        // disabled are not recorded, so OnDestroy does not enable what someone else blocked: with
        // an owner, one enabled and one disabled tool window, blocked_ gets two handles.
        if (window == this || !window->IsWindowEnabled()) continue;
        window->EnableWindow(false);
        blocked_.push_back(window->GetSafeHwnd());
    }
}

void InstallDialog::OnDestroy() {
    DialogWithHelp::OnDestroy();
    // Enabling comes before activating the owner, since a disabled window takes no keyboard or
    // mouse input.
    for (gui::WindowHandle handle : blocked_) {
        if (gui::Window* window = gui::Window::FromHandle(handle)) window->EnableWindow(true);
    }
    blocked_.clear();
    auto* owner = dynamic_cast<gui::Dialog*>(GetParent());
    if (!GoesWithOwner() && owner != nullptr && owner->IsWindowVisible()) owner->SetActiveWindow();
}

bool InstallDialog::OnCmdMsg(int id, int notifyCode) {
    // QuickInput tries its own map before calling this, so its OK handler takes the place of the
    // one here.
    return gui::RouteCommand<InstallDialog>(*this, kCommandMap, id, notifyCode) ||
           DialogWithHelp::OnCmdMsg(id, notifyCode);
}

void InstallDialog::OnClose() {
    const gui::Window* cancel = GetDlgItem(gui::IDCANCEL);
    // Without a Cancel button the command is still sent, with 0 as the control's handle.
    SendMessage(gui::WM_COMMAND, gui::MAKEWPARAM(gui::IDCANCEL, gui::BN_CLICKED), cancel ? cancel->GetSafeHwnd() : 0);
}

void InstallDialog::OnEndCommand(int id) { Finish(id); }

void InstallDialog::OnCancelRequest() {
    if (!ConfirmCancel(this)) return;
    engine::RunState* run = engine::CurrentRun();
    Finish(gui::IDCANCEL);  // deletes this object
    run->RequestExit();
}

}  // namespace ui
