// Windows of the framework (CWnd): a window object serving a window of the backend, with
// its id, parent and children, its messages and their default processing.
#pragma once

#include "platform/gui/Geometry.h"
#include "platform/gui/Messages.h"
#include "platform/gui/RuntimeClass.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gui {

class Painter;
class WindowPeer;

constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;

constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);

// A window's handle: a number that stays with the window whichever object serves it
// (0: none). Its lower 16 bits go into notifications, as with Win32.
using WindowHandle = std::uint32_t;

// The kinds of controls that templates hold, by window class and style.
enum class ControlKind {
    StaticLeft,
    StaticCenter,
    StaticRight,
    PushButton,
    DefPushButton,
    CheckBox,  // automatic check box
    GroupBox,
    Edit,      // single line, automatic horizontal scrolling
    TextBox,   // multi-line, read-only, vertical scroll bar
    Custom,    // a window class registered by name (WindowClass.h)
    TopLevel,  // frames and dialogs
};

class Window : public Object {
public:
    static const RuntimeClass classWindow;
    const RuntimeClass* GetRuntimeClass() const override { return &classWindow; }

    Window();
    ~Window() override;

    // A top-level frame window: title, style, the rectangle it has when restored, and
    // an icon given as the bytes of an .ico file (empty: none).
    bool CreateFrame(const std::string& title, std::uint32_t style, const Rect& rect,
                     std::span<const std::uint8_t> icon);

    // Attaches this object to an existing window (subclassing): from now on the window's
    // messages come here, and the object that served it before no longer has a window (an
    // object the framework made for a template control is deleted). False when this object
    // has a window already or `existing` has none.
    bool SubclassWindow(Window& existing);
    // The same for the control with that id of the parent.
    bool SubclassDlgItem(int id, Window& parent);
    // The object that serves the window with that handle; none when there is no such window.
    static Window* FromHandle(WindowHandle handle);

    bool IsWindow() const;
    WindowHandle GetSafeHwnd() const { return handle_; }
    int GetDlgCtrlID() const { return id_; }
    Window* GetParent() const { return parent_; }
    // The child window with that id (the first one, for -1); none when there is none.
    Window* GetDlgItem(int id) const;
    // The child windows in creation (template) order.
    const std::vector<Window*>& Children() const { return children_; }
    // The top-level windows (dialogs, boxes) this window owns, oldest first.
    std::vector<Window*> OwnedWindows() const;
    std::uint32_t GetStyle() const { return style_; }
    // "BUTTON", "EDIT", "STATIC", a registered class name, or empty for frames and dialogs.
    const std::string& GetClassName() const { return className_; }
    ControlKind Kind() const { return kind_; }

    void ShowWindow(int showCommand);
    // WM_SETTEXT: an edit control tells its parent with EN_CHANGE, as Win32's does.
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    // A top-level window comes to the front and takes the keyboard: the control that had the
    // focus in it has it again.
    void SetActiveWindow();
    bool IsWindowVisible() const;
    // In screen pixels (the frame included), and the client area from (0, 0).
    Rect WindowRect() const;
    Rect GetClientRect() const;
    Point ClientToScreen(Point point) const;
    Point ScreenToClient(Point point) const;
    // Moves and sizes the window: screen pixels for top-level windows, the parent's client
    // pixels for child windows; SWP_NOSIZE and SWP_NOMOVE keep one of the two. A new size
    // sends WM_SIZE.
    bool SetWindowPos(int x, int y, int cx, int cy, unsigned flags);
    bool MoveWindow(const Rect& rect) {
        return SetWindowPos(rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER);
    }
    // Centres the window on its parent (or `alternate`), keeping its size: left =
    // parent.left + (parent.width - width) / 2, the same vertically.
    void CenterWindow(Window* alternate = nullptr);

    // Buttons: BM_GETCHECK and BM_SETCHECK.
    int GetCheck() const;
    void SetCheck(int check);
    // Edits: EM_SETSEL (end -1: to the end of the text), EM_GETSEL, EM_SCROLLCARET.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void ScrollCaret();

    // The dialog-item shortcuts of CWnd; false or empty when there is no such control.
    bool SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    bool CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;

    // Asks for a WM_PAINT of the rectangle (client pixels; none: the whole client area),
    // after WM_ERASEBKGND when `erase`.
    void InvalidateRect(const Rect* rect, bool erase);
    void Invalidate(bool erase = true) { InvalidateRect(nullptr, erase); }
    // Paints the window now onto `painter` (WM_ERASEBKGND when asked, then WM_PAINT): what the
    // backends do for an invalid window, and how tests draw a window onto an image.
    void PaintTo(Painter& painter, bool erase);

    // Mouse capture: mouse messages go to the capturing window wherever the pointer is.
    // SetCapture returns the window that had it.
    Window* SetCapture();
    static Window* GetCapture();
    static bool ReleaseCapture();

    // Destroys the children first, then the window; destroying the application's main window
    // posts the quit message with code 0. PostNcDestroy runs when the window is gone.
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

    // The window procedure: routes the messages below to their handlers and the rest to
    // DefWindowProc; derived windows extend it for messages of their own and call this
    // for the rest.
    virtual std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // The control's own behaviour (the window class's procedure): check state, selection,
    // the edit's focus notifications to its parent; 0 for everything else.
    std::intptr_t DefWindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);

    // WM_CLOSE, the close box: the default destroys the window.
    virtual void OnClose();
    // WM_COMMAND, the command-routing hook every command passes first: a control id and a
    // notification code (BN_CLICKED is 0; 1 for the Help command that F1 sends). The default
    // hands it to OnCmdMsg; true when handled.
    virtual bool OnCommand(int id, int notifyCode);
    // The command maps (CommandMap.h): the most derived class's map first. False: not handled.
    virtual bool OnCmdMsg(int id, int notifyCode);
    // WM_TIMER: the id given to SetTimer.
    virtual void OnTimer(std::uintptr_t id) { (void)id; }
    // WM_PAINT: the painter covers the client area, clipped to the invalid part.
    virtual void OnPaint(Painter& painter) { (void)painter; }
    // WM_ERASEBKGND: true when the background was erased; the default erases nothing.
    virtual bool OnEraseBkgnd(Painter& painter) {
        (void)painter;
        return false;
    }
    // WM_SIZE with the new client size.
    virtual void OnSize(int type, int cx, int cy) {
        (void)type;
        (void)cx;
        (void)cy;
    }
    // WM_SETFOCUS and WM_KILLFOCUS, with the other window (none when it is not one of ours);
    // the defaults do the control's default processing (DefWindowProc).
    virtual void OnSetFocus(Window* oldFocus);
    virtual void OnKillFocus(Window* newFocus);
    // Mouse messages in client pixels; flags are MK_ values.
    virtual void OnLButtonDown(unsigned flags, Point point) {
        (void)flags;
        (void)point;
    }
    virtual void OnLButtonUp(unsigned flags, Point point) {
        (void)flags;
        (void)point;
    }
    virtual void OnMouseMove(unsigned flags, Point point) {
        (void)flags;
        (void)point;
    }
    // WM_CANCELMODE: the system takes the mouse away; the default releases the capture.
    virtual void OnCancelMode();
    // WM_SHOWWINDOW: the window is about to be shown or hidden.
    virtual void OnShowWindow(bool show) { (void)show; }
    // WM_DESTROY, while the window and its children still exist.
    virtual void OnDestroy() {}
    // The final-destruction hook; window objects that own themselves delete themselves here.
    virtual void PostNcDestroy();

    WindowPeer* Peer() const { return peer_.get(); }

protected:
    // For Dialog: makes a child control of this window from a template entry, with its
    // place in client pixels; the object of a registered class serves it when there is one.
    Window* CreateControl(int id, const std::string& className, const std::string& text, std::uint32_t style,
                          const Rect& rect);
    // For Dialog: takes the peer of a new top-level window.
    void AttachPeer(std::unique_ptr<WindowPeer> peer, Window* parent, std::uint32_t style);

    // Whether the window is being destroyed because its owner is.
    bool GoesWithOwner() const { return goesWithOwner_; }

private:
    void TakeWindowOf(Window& existing);
    void DestroyOwnedWindows();
    void DestroyChildren();

    std::unique_ptr<WindowPeer> peer_;
    WindowHandle handle_ = 0;
    int id_ = 0;
    Window* parent_ = nullptr;
    std::vector<Window*> children_;
    std::uint32_t style_ = 0;
    std::string className_;
    ControlKind kind_ = ControlKind::TopLevel;
    // Made by the framework for a template control: deleted when the window goes.
    bool frameworkOwned_ = false;
    bool goesWithOwner_ = false;
};

Window* GetFocus();
// Gives the focus to the window; none takes it from every window. Returns the window
// that had it.
Window* SetFocus(Window* window);

// WinHelpA. With a help viewer (SetHelpViewer), HELP_CONTEXT starts it with the help file's
// host path and the context number; HELP_QUIT succeeds. Without one, showing help fails
// (false) and the request goes to the debug output.
constexpr unsigned HELP_CONTEXT = 0x0001;
constexpr unsigned HELP_QUIT = 0x0002;
bool WinHelp(Window* window, const std::string& helpFile, unsigned command, unsigned long data);
// The command that shows help: a program and its arguments separated by blanks (no shell);
// empty: none.
void SetHelpViewer(const std::string& command);

}  // namespace platform::gui
