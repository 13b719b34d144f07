/*
 * Shows lines of the running script in a text box and lets its buttons end the Windows session.
 * ParseArgs stores the label and caption; InitControls uses them later and fetches the text
 * through ReadTextBlock, which needs a current run. Commands come in through OnCmdMsg, which tries
 * kCommandMap before InstallDialog, and the restart and log-off buttons meet in EndSession.
 */
#include "ui/TextDialog.h"

#include "engine/RunState.h"
#include "platform/gui/CommandMap.h"
#include "platform/gui/SessionEnd.h"
#include "platform/kernel/CrtFile.h"
#include "resources/ResourceIds.h"

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass TextDialog::classTextDialog = {
    "TextDialog", sizeof(TextDialog), &InstallDialog::classInstallDialog, &gui::CreateByName<TextDialog>};

namespace {

const gui::ClassRegistration registration(TextDialog::classTextDialog);

constexpr gui::CommandEntry<TextDialog> kCommandMap[] = {
    gui::OnCommandId(resources::IDC_REBOOT, &TextDialog::OnRestart),
    gui::OnCommandId(resources::IDC_RESTART, &TextDialog::OnRestart),
    gui::OnCommandId(resources::IDC_LOG_OFF, &TextDialog::OnLogOff),
    gui::OnNotify(gui::EN_SETFOCUS, resources::IDC_TEXT, &TextDialog::CollapseSelection),
};

// Logging off passes a reserved value of all ones, restarting one of zero.
constexpr std::uint32_t kLogOffReserved = 0xFFFFFFFF;

}  // namespace

engine::CommandResult TextDialog::ParseArgs(engine::TokenPos position) {
    const engine::CommandResult result = InstallDialog::ParseArgs(position);
    if (!result.IsNext()) return result;
    position = result.Position();
    if (!position->IsWord()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    textLabel = position->text;
    ++position;
    // Without a quoted caption the position stays on this token, and windowCaption keeps its
    // value; InitControls leaves the window title alone when that is empty.
    if (position->IsString()) {
        windowCaption = position->text;
        ++position;
    }
    return engine::CommandResult::Next(position);
}

bool TextDialog::InitControls() {
    if (!windowCaption.empty()) SetWindowText(windowCaption);
    const std::string text = ReadTextBlock();
    SetDlgItemText(resources::IDC_TEXT, text);
    if (gui::Window* box = GetDlgItem(resources::IDC_TEXT)) gui::SetFocus(box);
    CollapseSelection();
    return false;
}

std::string TextDialog::ReadTextBlock() {
    engine::ScriptFile& script = *engine::CurrentRun()->script;
    script.PushReturn();
    script.GotoLabel(textLabel);
    std::string text;
    // A flag rather than a test for empty text keeps a blank first line: the lines "" and "Done"
    // give "\r\nDone". No line break follows the last line.
    bool first = true;
    while (const std::optional<std::string> line = script.NextLine()) {
        if (!first) text += "\r\n";
        text += *line;
        first = false;
    }
    script.PopReturn();
    return text;
}

bool TextDialog::OnCmdMsg(int id, int notifyCode) {
    return gui::RouteCommand<TextDialog>(*this, kCommandMap, id, notifyCode) || InstallDialog::OnCmdMsg(id, notifyCode);
}

void TextDialog::CollapseSelection() {
    gui::Window* box = GetDlgItem(resources::IDC_TEXT);
    if (box == nullptr) return;
    int start = 0;
    int end = 0;
    box->GetSel(start, end);
    // A selection from 0 to 500 becomes 0 to 0, so ScrollCaret then brings the start of the text
    // into view, not its end.
    box->SetSel(start, start);
    box->ScrollCaret();
}

// IDC_RESTART is routed here too, so the dialog closes with IDC_REBOOT whichever of the two was
// pressed.
void TextDialog::OnRestart() { EndSession(gui::EWX_REBOOT, 0, resources::IDC_REBOOT); }

void TextDialog::OnLogOff() { EndSession(gui::EWX_LOGOFF, kLogOffReserved, resources::IDC_LOG_OFF); }

void TextDialog::EndSession(unsigned flags, std::uint32_t reserved, int button) {
    // Comes before the request because an accepted one may end the process before buffered file
    // output is written.
    platform::kernel::CrtFile::FlushAll();
    // A refused request changes nothing. An accepted one ends the program with the session;
    // the window goes first, so that its end is told with the button that ended it.
    if (gui::ExitWindowsEx(flags, reserved)) EndDialog(button);
}

}  // namespace ui
