/*
 * Lets the user edit one script variable. ParseArgs learns its name, InitControls puts its value
 * into the edit, and OnOkCommand writes the text back; Cancel goes to InstallDialog and leaves the
 * variable as it was.
 */
#include "ui/QuickInput.h"

#include "engine/VariableTable.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/MessageBox.h"
#include "resources/ResourceIds.h"

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass QuickInput::classQuickInput = {
    "QuickInput", sizeof(QuickInput), &InstallDialog::classInstallDialog, &gui::CreateByName<QuickInput>};

namespace {

const gui::ClassRegistration registration(QuickInput::classQuickInput);

constexpr gui::CommandEntry<QuickInput> kCommandMap[] = {
    gui::OnCommandId(gui::IDOK, &QuickInput::OnOkCommand),
};

}  // namespace

engine::CommandResult QuickInput::ParseArgs(engine::TokenPos position) {
    const engine::CommandResult result = InstallDialog::ParseArgs(position);
    if (!result.IsNext()) return result;
    // Parsing goes on where the base stopped: in "ASK" 12 NAME the base takes the first two tokens
    // and NAME is left.
    position = result.Position();
    if (!position->IsWord()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    variableName = position->text;
    return engine::CommandResult::Next(position + 1);
}

bool QuickInput::InitControls() {
    SetDlgItemText(resources::IDC_INPUT, engine::Variables().GetVar(variableName));
    return true;
}

bool QuickInput::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<QuickInput>(*this, kCommandMap, id, notifyCode) || InstallDialog::OnCmdMsg(id, notifyCode);
}

void QuickInput::OnOkCommand() {
    // The text must be read and stored before OnEndCommand, which ends the dialog and with it the
    // edit and this object.
    engine::Variables().SetVar(variableName, GetDlgItemText(resources::IDC_INPUT));
    OnEndCommand(gui::IDOK);
}

}  // namespace ui
