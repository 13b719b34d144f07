/*
 * Works a dialog's controls from a stored answer, and reads such controls back into an answer for
 * the record. A replay fills the edits, then sets the check boxes, then presses the buttons with
 * the ending one last. Any of these steps can run handlers that destroy the dialog, so the saved
 * handle is compared before the dialog is used again. The first entry that does not fit rejects
 * the answer and stops the replay.
 */
#include "platform/gui/DialogAnswers.h"

#include "platform/gui/Backend.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/UserInput.h"

#include <optional>
#include <string>

namespace platform::gui {

void ReplayDialogAnswer(Dialog& dialog) {
    AnswerSource* source = InstalledAnswerSource();
    const std::string templateName = dialog.TemplateName();
    std::optional<DialogAnswer> answer = source ? source->AnswerDialog(templateName) : std::nullopt;
    if (AnswersRejected()) return;
    if (!answer && !CurrentBackend().Unattended()) return;  // a user is there to answer it
    // An unattended run without an answer gets an empty one: no texts or checks, and the default
    // button to end it.
    const DialogAnswer values = answer.value_or(DialogAnswer{});
    const WindowHandle self = dialog.GetSafeHwnd();
    auto gone = [&] { return Window::FromHandle(self) != &dialog; };
    auto reject = [&](const std::string& why) {
        const std::string message = "dialog \"" + templateName + "\": " + why;
        if (source) {
            source->Reject(message);
        } else {
            RejectAnswers(message);
        }
    };
    // As a user would act: type into the edits, click the check boxes that differ.
    for (const auto& [id, text] : values.texts) {
        Window* edit = dialog.GetDlgItem(id);
        if (!edit || edit->Kind() != ControlKind::Edit) return reject("it has no edit " + std::to_string(id));
        if (edit->GetWindowText() != text) TypeText(*edit, text);
        if (gone()) return;
    }
    for (const auto& [id, check] : values.checks) {
        Window* box = dialog.GetDlgItem(id);
        if (!box || box->Kind() != ControlKind::CheckBox) return reject("it has no check box " + std::to_string(id));
        if (box->GetCheck() != check && !ClickButton(*box)) {
            return reject("its check box " + std::to_string(id) + " is disabled");
        }
        if (gone()) return;
    }
    std::vector<int> presses = values.presses;
    // The default is looked up only now, as the handlers run above may have changed it. A stored 0
    // stays 0 and adds no press; presses {5} with button 1 become {5, 1}.
    const int button = values.button.value_or(dialog.GetDefID());
    if (button != 0) presses.push_back(button);
    for (int id : presses) {
        Window* control = dialog.GetDlgItem(id);
        if (IsPushButton(control)) {
            if (!ClickButton(*control)) return reject("its button " + std::to_string(id) + " is disabled");
        } else if (id == IDOK || id == IDCANCEL) {
            // These ids work without a button, as they do for Enter and Esc.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        } else {
            return reject("it has no button " + std::to_string(id));
        }
        if (gone()) return;
    }
    // Nobody else can end it: a dialog that refused its last button would wait for ever.
    if (button != 0 && !dialog.HasEnded()) reject("its button " + std::to_string(button) + " left it open");
}

DialogAnswer RecordDialogAnswer(const Dialog& dialog, const std::vector<int>& presses, int button) {
    DialogAnswer answer;
    // Entries are keyed by control id, so of two edits with one id the later child's text stays.
    for (const Window* child : dialog.Children()) {
        if (child->Kind() == ControlKind::Edit) answer.texts[child->GetDlgCtrlID()] = child->GetWindowText();
        if (child->Kind() == ControlKind::CheckBox) answer.checks[child->GetDlgCtrlID()] = child->GetCheck();
    }
    answer.presses = presses;
    answer.button = button;
    return answer;
}

}  // namespace platform::gui
