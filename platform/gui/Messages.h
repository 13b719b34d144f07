// Window messages, notification codes and the packing of their parameters; the values are Win32's.
#pragma once

#include <cstdint>

namespace platform::gui {

constexpr std::uint32_t WM_CREATE = 0x0001;
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;   // wParam: handle of the window that lost the focus
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;  // wParam: handle of the window that gets it
constexpr std::uint32_t WM_SETTEXT = 0x000C;
constexpr std::uint32_t WM_PAINT = 0x000F;  // lParam: the Painter* of this paint (see Window::OnPaint)
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_SHOWWINDOW = 0x0018;  // wParam: TRUE when shown
constexpr std::uint32_t WM_ERASEBKGND = 0x0014;  // lParam: the Painter*, as WM_PAINT
constexpr std::uint32_t WM_CANCELMODE = 0x001F;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_INITDIALOG = 0x0110;  // wParam: handle of the control to get the focus
constexpr std::uint32_t WM_COMMAND = 0x0111;     // wParam: MAKEWPARAM(id, code); lParam: the control's handle
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;  // wParam: MK_ flags; lParam: MAKELPARAM(x, y), client
constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;

// Button messages and notifications.
constexpr std::uint32_t BM_GETCHECK = 0x00F0;
constexpr std::uint32_t BM_SETCHECK = 0x00F1;
constexpr std::uint32_t BM_CLICK = 0x00F5;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BN_CLICKED = 0;

// Edit messages and notifications. EM_GETSEL returns MAKELONG(start, end).
constexpr std::uint32_t EM_GETSEL = 0x00B0;
constexpr std::uint32_t EM_SETSEL = 0x00B1;  // wParam start, lParam end; (0, -1) selects all
constexpr std::uint32_t EM_SCROLLCARET = 0x00B7;
constexpr int EN_SETFOCUS = 0x0100;
constexpr int EN_KILLFOCUS = 0x0200;
constexpr int EN_CHANGE = 0x0300;

// Dialog messages.
constexpr std::uint32_t DM_GETDEFID = WM_USER + 0;
constexpr int DC_HASDEFID = 0x534B;

constexpr int SIZE_RESTORED = 0;
constexpr unsigned MK_LBUTTON = 0x0001;

// Virtual keys the dialogs handle.
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_F1 = 0x70;

// The framework's Help command (F1 in a dialog or message box goes to the main window).
constexpr int ID_HELP_COMMAND = 57669;

constexpr int LOWORD(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HIWORD(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
constexpr std::uintptr_t MAKEWPARAM(int low, int high) {
    return (static_cast<std::uintptr_t>(high & 0xFFFF) << 16) | static_cast<std::uintptr_t>(low & 0xFFFF);
}
constexpr std::intptr_t MAKELPARAM(int low, int high) { return static_cast<std::intptr_t>(MAKEWPARAM(low, high)); }
// Signed coordinates out of a mouse message's lParam.
constexpr int GET_X_LPARAM(std::intptr_t value) { return static_cast<std::int16_t>(value & 0xFFFF); }
constexpr int GET_Y_LPARAM(std::intptr_t value) { return static_cast<std::int16_t>((value >> 16) & 0xFFFF); }

}  // namespace platform::gui
