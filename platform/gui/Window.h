// Windows of the framework: a window object with its peer in the backend.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform::gui {

class WindowPeer;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

// Window messages that the framework routes (WindowProc); the values are Win32's.
constexpr std::uint32_t WM_DESTROY = 0x0002;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_USER = 0x0400;

constexpr int LOWORD(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HIWORD(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
constexpr std::uintptr_t MAKEWPARAM(int low, int high) {
    return (static_cast<std::uintptr_t>(high & 0xFFFF) << 16) | static_cast<std::uintptr_t>(low & 0xFFFF);
}

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A top-level frame window: title, style, the rectangle it has when restored, and
    // an icon given as the bytes of an .ico file (empty: none).
    bool CreateFrame(const std::string& title, std::uint32_t style, const Rect& rect,
                     std::span<const std::uint8_t> icon);

    bool IsWindow() const;
    void ShowWindow(int showCommand);
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    Rect WindowRect() const;
    // Destroys the window; destroying the application's main window posts the quit
    // message with code 0. PostNcDestroy runs when the window is gone.
    bool DestroyWindow();

    // PostMessageA: queues the message; the message loop hands it to WindowProc. False
    // when the window does not exist.
    bool PostMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // SendMessageA: hands the message to WindowProc at once.
    std::intptr_t SendMessage(std::uint32_t message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // SetTimer: WM_TIMER with the id every `elapse` milliseconds (a timer with the same id
    // is replaced); the timer message comes only when no other message is waiting, also
    // inside nested modal loops. KillTimer: false when there was no such timer.
    bool SetTimer(std::uintptr_t id, unsigned elapse);
    bool KillTimer(std::uintptr_t id);

    // The window procedure: routes WM_COMMAND, WM_CLOSE and WM_TIMER to the handlers below;
    // derived windows extend it for messages of their own and call this for the rest.
    virtual std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    // WM_CLOSE, the close box: the default destroys the window.
    virtual void OnClose();
    // WM_COMMAND: a control id and a notification code; false when not handled.
    virtual bool OnCommand(int id, int notifyCode);
    // WM_TIMER: the id given to SetTimer.
    virtual void OnTimer(std::uintptr_t id) { (void)id; }
    // The final-destruction hook; window objects that own themselves delete themselves here.
    virtual void PostNcDestroy() {}

    WindowPeer* Peer() const { return peer_.get(); }

private:
    std::unique_ptr<WindowPeer> peer_;
};

Window* GetFocus();
void SetFocus(Window* window);

// WinHelpA: there is no help viewer on the host; the request goes to the debug output.
constexpr unsigned HELP_CONTEXT = 0x0001;
constexpr unsigned HELP_QUIT = 0x0002;
bool WinHelp(Window* window, const std::string& helpFile, unsigned command, unsigned long data);

}  // namespace platform::gui
