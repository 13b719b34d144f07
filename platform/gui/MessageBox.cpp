#include "platform/gui/MessageBox.h"

#include "platform/gui/Answers.h"
#include "platform/gui/Backend.h"
#include "platform/gui/Window.h"

namespace platform::gui {

MessageBoxButtons ButtonsOfStyle(std::uint32_t style) {
    MessageBoxButtons buttons;
    auto set = [&](std::initializer_list<int> ids) {
        for (int id : ids) buttons.ids[buttons.count++] = id;
    };
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: set({IDOK, IDCANCEL}); break;
    case MB_ABORTRETRYIGNORE: set({IDABORT, IDRETRY, IDIGNORE}); break;
    case MB_YESNOCANCEL: set({IDYES, IDNO, IDCANCEL}); break;
    case MB_YESNO: set({IDYES, IDNO}); break;
    case MB_RETRYCANCEL: set({IDRETRY, IDCANCEL}); break;
    default: set({IDOK}); break;  // MB_OK, and types the Windows 95 system does not know
    }
    // A default beyond the last button falls back to the first, as the system does.
    const std::uint32_t index = (style & MB_DEFMASK) >> 8;
    buttons.defaultId = buttons.ids[index < static_cast<std::uint32_t>(buttons.count) ? index : 0];
    return buttons;
}

std::string OneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += ' ';
        } else if (text[i] == '\n') {
            line += ' ';
        } else {
            line += text[i];
        }
    }
    return line;
}

int MessageBox(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style) {
    // MessageBoxA disables the owner while the box is open and enables it again after,
    // unless it was disabled already.
    const bool disableOwner = owner && owner->IsWindow() && owner->IsWindowEnabled();
    if (disableOwner) owner->EnableWindow(false);
    std::optional<int> answer;
    if (AnswerSource* source = InstalledAnswerSource(); source && !AnswersRejected()) {
        answer = source->AnswerMessageBox(text, caption, style);
    }
    const int id = CurrentBackend().MessageBox(owner, text, caption, style, answer);
    if (disableOwner && owner->IsWindow()) {
        owner->EnableWindow(true);
        // As with Win32, the owner is the active window again, its focused control with it.
        if (owner->IsWindowVisible()) owner->SetActiveWindow();
    }
    if (AnswerRecorder* recorder = InstalledAnswerRecorder()) recorder->MessageBoxAnswered(text, caption, style, id);
    return id;
}

}  // namespace platform::gui
