// What a user-interface backend provides to the framework: a message source, window
// peers, message boxes. One backend is installed per process.
#pragma once

#include "platform/gui/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::gui {

class Dialog;

// The backend side of one window: the native window or widget, or plain state.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    // The object that serves the window from now on (subclassing).
    virtual void Attach(Window& window) = 0;
    virtual void Show(int showCommand) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsVisible() const = 0;
    // Screen pixels for top-level windows; the parent's client pixels for child windows.
    virtual Rect WindowRect() const = 0;
    virtual Rect ClientRect() const { return Rect{0, 0, WindowRect().Width(), WindowRect().Height()}; }
    // Where the client area's (0, 0) is, in the same coordinates as WindowRect.
    virtual Point ClientOrigin() const { return Point{WindowRect().left, WindowRect().top}; }
    // The same coordinates as WindowRect.
    virtual void Move(const Rect& rect) = 0;
    virtual void Destroy() = 0;
    // Top-level windows: brings the window to the front and makes it the active one, whose
    // focused control takes the keys; others ignore it.
    virtual void Activate() {}
    // Buttons and edits; other kinds ignore them.
    virtual int Check() const { return 0; }
    virtual void SetCheck(int check) { (void)check; }
    virtual void Selection(int& start, int& end) const { start = end = 0; }
    // Positions are byte offsets in Text(); end -1 is the end of the text.
    virtual void SetSelection(int start, int end) {
        (void)start;
        (void)end;
    }
    virtual void ScrollCaret() {}
    // Painting windows (custom controls): the backend paints them later through Window::PaintTo.
    virtual void Invalidate(const Rect* rect, bool erase) {
        (void)rect;
        (void)erase;
    }
};

class Backend {
public:
    virtual ~Backend() = default;

    // The message loop (MessageLoop.h) asks the backend for its native events and keeps
    // the posted messages and the timers itself (MessageQueue.h).
    //
    // Handles every native event that is waiting, without blocking; true when one was
    // handled, here or by the WaitMessage call before.
    virtual bool DispatchPending() = 0;
    // Blocks until a native event arrives (and handles it), Wake is called, or the next
    // timer of MessageQueue::Current() is due. A backend that can never be woken posts
    // the quit message instead of blocking for ever.
    virtual void WaitMessage() = 0;
    // Makes a blocked WaitMessage return (a message was posted).
    virtual void Wake() = 0;
    // The same from another thread (an interrupt request); a backend that never blocks
    // has nothing to do.
    virtual void WakeFromAnyThread() {}

    virtual std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title, std::uint32_t style,
                                                        const Rect& rect, std::span<const std::uint8_t> icon) = 0;
    // A dialog's top-level window, hidden; `client` is its client area in screen pixels and
    // `owner` the window it stays above (none: no owner).
    virtual std::unique_ptr<WindowPeer> CreateDialogPeer(Dialog& dialog, const std::string& caption,
                                                         std::uint32_t style, const Rect& client, Window* owner) = 0;
    // A control of a dialog, `rect` in the dialog's client pixels. Texts of buttons keep their
    // "&" accelerators.
    virtual std::unique_ptr<WindowPeer> CreateControlPeer(Window& control, Window& parent, ControlKind kind,
                                                          const std::string& text, std::uint32_t style,
                                                          const Rect& rect) = 0;
    // The dialog base units (average character width and height in pixels) of a font.
    virtual Size DialogBaseUnits(std::string_view fontName, int pointSize) const = 0;

    // Shows the box and returns the button pressed; with an answer (a replay), the box takes
    // that answer instead of waiting for a user.
    virtual int MessageBox(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style,
                           std::optional<int> answer) = 0;
    // True when no user is there: dialogs without answers take their default button.
    virtual bool Unattended() const { return false; }
    // A dialog has ended with the button (0: destroyed by the program, not by a button).
    virtual void DialogEnded(const std::string& templateName, int button) {
        (void)templateName;
        (void)button;
    }

    virtual Window* Focus() const = 0;
    virtual void SetFocus(Window* window) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

// Installs the backend that the framework uses from now on (not owned).
void InstallBackend(Backend* backend);
// The installed backend; using the framework without one is a programming error.
Backend& CurrentBackend();
// The installed backend, or none.
Backend* InstalledBackend();

}  // namespace platform::gui
