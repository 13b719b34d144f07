// MessageBoxA: styles, button ids, and the box itself.
#pragma once

#include <cstdint>
#include <string>

namespace platform::gui {

class Window;

constexpr std::uint32_t MB_OK = 0x0;
constexpr std::uint32_t MB_OKCANCEL = 0x1;
constexpr std::uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr std::uint32_t MB_YESNOCANCEL = 0x3;
constexpr std::uint32_t MB_YESNO = 0x4;
constexpr std::uint32_t MB_RETRYCANCEL = 0x5;
constexpr std::uint32_t MB_TYPEMASK = 0xF;
constexpr std::uint32_t MB_ICONHAND = 0x10;
constexpr std::uint32_t MB_ICONQUESTION = 0x20;
constexpr std::uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr std::uint32_t MB_ICONASTERISK = 0x40;
constexpr std::uint32_t MB_ICONMASK = 0xF0;
constexpr std::uint32_t MB_DEFBUTTON1 = 0x000;
constexpr std::uint32_t MB_DEFBUTTON2 = 0x100;
constexpr std::uint32_t MB_DEFBUTTON3 = 0x200;
constexpr std::uint32_t MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The buttons a style shows, in order, and the one that is the default.
struct MessageBoxButtons {
    int ids[3] = {0, 0, 0};
    int count = 0;
    int defaultId = IDOK;
};
MessageBoxButtons ButtonsOfStyle(std::uint32_t style);

// The text of a box on one line: every line break (CR LF, LF, CR) becomes one blank.
std::string OneLine(const std::string& text);

// A modal box owned by the window (none: no owner). The owner is disabled while the
// box is open and no idle call happens. The installed AnswerSource may answer it, the
// installed AnswerRecorder learns the answer. Returns the id of the button pressed.
int MessageBox(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style);

}  // namespace platform::gui
