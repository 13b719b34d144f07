/*
 * Implements windows as objects bound to a backend peer and a handle; a window exists as long as
 * its object holds the peer. Creation obtains the peer, and AttachPeer enters the object into the
 * handle table. SendMessage passes a message to WindowProc, which calls the matching hook or
 * DefWindowProc, where the peer does the work. SubclassWindow moves an existing window to another
 * object. DestroyWindow ends owned windows, then children, then the peer, and finishes with
 * PostNcDestroy, which may delete the object. The handle table and the mouse capture are shared by
 * all windows.
 */
#include "platform/gui/Window.h"

#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Painter.h"
#include "platform/gui/WindowClass.h"
#include "platform/kernel/CharCase.h"

#include <algorithm>
#include <map>
#include <utility>

namespace platform::gui {

const RuntimeClass Window::classWindow = {"Window", sizeof(Window), &Object::classObject, nullptr};

namespace {

// The handle table: which object serves which window.
std::map<WindowHandle, Window*>& Handles() {
    // The map is ordered, and the searches for owned windows read the order of creation from it.
    static std::map<WindowHandle, Window*> handles;
    return handles;
}
// Counts up with each new window, and a destroyed window's number is not given back, so an old
// handle finds nothing rather than a newer window.
WindowHandle nextHandle = 0x10000;
// A plain pointer without ownership: whatever ends or moves a window must also clear or redirect
// it.
Window* capture = nullptr;

bool IsEditKind(ControlKind kind) { return kind == ControlKind::Edit || kind == ControlKind::TextBox; }

// The type bits of the style have a meaning only within their class, so the name is tested first.
// Any other name gives Custom, which CreateControl looks up among the registered window classes.
ControlKind KindOf(const std::string& className, std::uint32_t style) {
    auto is = [&](const char* name) { return kernel::EqualsIgnoreCase(className, name); };
    if (is("BUTTON")) {
        switch (style & BS_TYPEMASK) {
        case BS_DEFPUSHBUTTON: return ControlKind::DefPushButton;
        case BS_AUTOCHECKBOX: return ControlKind::CheckBox;
        case BS_GROUPBOX: return ControlKind::GroupBox;
        default: return ControlKind::PushButton;
        }
    }
    if (is("EDIT")) return (style & ES_MULTILINE) ? ControlKind::TextBox : ControlKind::Edit;
    if (is("STATIC")) {
        switch (style & SS_TYPEMASK) {
        case SS_CENTER: return ControlKind::StaticCenter;
        case SS_RIGHT: return ControlKind::StaticRight;
        default: return ControlKind::StaticLeft;
        }
    }
    return ControlKind::Custom;
}

}  // namespace

Window::Window() = default;

Window::~Window() {
    // A window object deleted while its window exists takes the window with it; its own
    // hooks do not run (the object is already half gone), its children's do.
    if (peer_) {
        DestroyOwnedWindows();
        DestroyChildren();
        MessageQueue::Current().RemoveWindow(this);
        peer_->Destroy();
        peer_.reset();
        Handles().erase(handle_);
        if (capture == this) capture = nullptr;
        if (parent_) std::erase(parent_->children_, this);
    }
    // Stands outside the peer test, so that the application also forgets a main window object
    // whose window is already gone.
    if (Application* app = Application::Current(); app && app->MainWindow() == this) app->SetMainWindow(nullptr);
}

// Makes the object a live window: before this, SendMessage returns 0 and FromHandle cannot find
// it. The parent's child list is left to the caller, as CreateControl adds to it and CreateFrame
// has no parent.
void Window::AttachPeer(std::unique_ptr<WindowPeer> peer, Window* parent, std::uint32_t style) {
    peer_ = std::move(peer);
    handle_ = nextHandle++;
    Handles()[handle_] = this;
    parent_ = parent;
    style_ = style;
}

bool Window::CreateFrame(const std::string& title, std::uint32_t style, const Rect& rect,
                         std::span<const std::uint8_t> icon) {
    if (peer_) return false;
    auto peer = CurrentBackend().CreateFramePeer(*this, title, style, rect, icon);
    if (!peer) return false;
    AttachPeer(std::move(peer), nullptr, style);
    return true;
}

Window* Window::CreateControl(int id, const std::string& className, const std::string& text, std::uint32_t style,
                              const Rect& rect) {
    const ControlKind kind = KindOf(className, style);
    Window* control = nullptr;
    if (kind == ControlKind::Custom) {
        if (const WindowClass* windowClass = FindWindowClass(className); windowClass && windowClass->createObject)
            control = windowClass->createObject();
    }
    // Only the plain Window made here is marked for deletion by PostNcDestroy; an object from
    // createObject is not.
    const bool frameworkOwned = control == nullptr;
    if (frameworkOwned) control = new Window;
    control->frameworkOwned_ = frameworkOwned;
    // These fields are set before the peer is made, so the backend is handed a control that
    // already knows its id and kind.
    control->id_ = id;
    control->className_ = className;
    control->kind_ = kind;
    auto peer = CurrentBackend().CreateControlPeer(*control, *this, kind, text, style, rect);
    if (!peer) {
        // No peer is attached yet, so the destructor has no window to tear down.
        if (frameworkOwned) delete control;
        return nullptr;
    }
    control->AttachPeer(std::move(peer), this, style);
    // Added only once the peer exists, so a failed control never enters the list, and before
    // WM_SIZE, so its handler can find the control through the parent.
    children_.push_back(control);
    // The first message a new window gets, as CreateWindowEx sends it.
    control->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
    return control;
}

// Moves the peer, the handle and the children to this object, so the window lives on under the
// same handle. The old object is left without peer, handle or parent. frameworkOwned_ is not
// copied, since it describes how the object was made, not the window.
void Window::TakeWindowOf(Window& existing) {
    peer_ = std::move(existing.peer_);
    handle_ = std::exchange(existing.handle_, 0);
    id_ = existing.id_;
    parent_ = std::exchange(existing.parent_, nullptr);
    children_ = std::move(existing.children_);
    existing.children_.clear();
    style_ = existing.style_;
    className_ = existing.className_;
    kind_ = existing.kind_;
    for (Window* child : children_) child->parent_ = this;
    // Replaces the entry in place, which keeps the order of the siblings; GetDlgItem returns the
    // first child with a matching id.
    if (parent_) std::replace(parent_->children_.begin(), parent_->children_.end(), &existing, this);
    Handles()[handle_] = this;
    if (capture == &existing) capture = this;
    MessageQueue::Current().RemoveWindow(&existing);
    // The peer is given its new object last, when the fields have all been moved.
    peer_->Attach(*this);
}

bool Window::SubclassWindow(Window& existing) {
    // This object must not have a window yet, and the other must have one to give.
    if (peer_ || !existing.peer_ || &existing == this) return false;
    TakeWindowOf(existing);
    // The plain object from CreateControl has served its purpose. Its peer has moved, so deleting
    // it leaves the window standing, but the caller's reference is dead from here on.
    if (existing.frameworkOwned_) delete &existing;
    return true;
}

bool Window::SubclassDlgItem(int id, Window& parent) {
    Window* item = parent.GetDlgItem(id);
    return item != nullptr && SubclassWindow(*item);
}

// Gives null for 0 and for the handle of a destroyed window, which lets messages name windows that
// may be gone by the time they are handled.
Window* Window::FromHandle(WindowHandle handle) {
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}

bool Window::IsWindow() const { return peer_ != nullptr; }

Window* Window::GetDlgItem(int id) const {
    for (Window* child : children_) {
        if (child->id_ == id) return child;
    }
    return nullptr;
}

void Window::ShowWindow(int showCommand) {
    if (!peer_) return;
    const bool show = showCommand != SW_HIDE;
    // Sent only when the visibility really changes, and before the peer acts: hiding a hidden
    // window sends nothing.
    if (show != peer_->IsVisible()) SendMessage(WM_SHOWWINDOW, show ? 1 : 0, 0);
    // The handler of WM_SHOWWINDOW may have destroyed the window, so the peer is tested again.
    if (peer_) peer_->Show(showCommand);
}

void Window::SetWindowText(const std::string& text) {
    if (!peer_) return;
    // The peer takes the text first, so a parent that reads it while handling EN_CHANGE gets the
    // new one.
    peer_->SetText(text);
    // An edit control reports every change of its text, also one made by its program.
    if (IsEditKind(kind_) && parent_) parent_->SendMessage(WM_COMMAND, MAKEWPARAM(id_, EN_CHANGE), handle_);
}

std::string Window::GetWindowText() const { return peer_ ? peer_->Text() : std::string(); }

void Window::EnableWindow(bool enable) {
    if (peer_) peer_->SetEnabled(enable);
}

bool Window::IsWindowEnabled() const { return peer_ && peer_->IsEnabled(); }

void Window::SetActiveWindow() {
    if (peer_) peer_->Activate();
}

std::vector<Window*> Window::OwnedWindows() const {
    std::vector<Window*> owned;
    // Handles grow with every new window: their order is the order of creation.
    for (const auto& [handle, window] : Handles()) {
        // parent_ holds the owner of a top-level window but the parent of a control; the kind
        // tells them apart.
        if (window->parent_ == this && window->kind_ == ControlKind::TopLevel) owned.push_back(window);
    }
    return owned;
}
bool Window::IsWindowVisible() const { return peer_ && peer_->IsVisible(); }
Rect Window::WindowRect() const { return peer_ ? peer_->WindowRect() : Rect{}; }
Rect Window::GetClientRect() const { return peer_ ? peer_->ClientRect() : Rect{}; }

Point Window::ClientToScreen(Point point) const {
    // Adds the client origins from this window outward and stops after the top-level one, whose
    // owner does not count. With a control's origin at (10, 20) in a frame at (100, 50), the point
    // (1, 1) becomes (111, 71).
    for (const Window* w = this; w && w->peer_; w = w->kind_ == ControlKind::TopLevel ? nullptr : w->parent_) {
        const Point origin = w->peer_->ClientOrigin();
        point.x += origin.x;
        point.y += origin.y;
    }
    return point;
}

Point Window::ScreenToClient(Point point) const {
    // The mapping is a mere shift, so the screen position of (0, 0) is enough to undo it: (111,
    // 71) less (110, 70) is (1, 1) again.
    const Point origin = ClientToScreen(Point{0, 0});
    return Point{point.x - origin.x, point.y - origin.y};
}

bool Window::SetWindowPos(int x, int y, int cx, int cy, unsigned flags) {
    if (!peer_) return false;
    const Rect old = peer_->WindowRect();
    const int left = (flags & SWP_NOMOVE) ? old.left : x;
    const int top = (flags & SWP_NOMOVE) ? old.top : y;
    const int width = (flags & SWP_NOSIZE) ? old.Width() : cx;
    const int height = (flags & SWP_NOSIZE) ? old.Height() : cy;
    peer_->Move(Rect{left, top, left + width, top + height});
    // A mere move sends no WM_SIZE. The test compares outer sizes, while the message carries the
    // client size, read after the move. The peer is tested again in case the move led to the
    // window's end.
    if (peer_ && (width != old.Width() || height != old.Height())) {
        const Rect client = peer_->ClientRect();
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    }
    return true;
}

void Window::CenterWindow(Window* alternate) {
    const Window* around = alternate ? alternate : parent_;
    // With neither an alternate nor a parent there is nothing to centre on, and the window stays
    // where it is.
    if (!peer_ || !around || !around->IsWindow()) return;
    const Rect outer = around->WindowRect();
    const Rect own = WindowRect();
    // Integer division rounds toward zero, as the engine's centring asks.
    SetWindowPos(outer.left + (outer.Width() - own.Width()) / 2, outer.top + (outer.Height() - own.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
}

// The cast is needed because SendMessage is not const; DefWindowProc reads the state from the
// peer, and without a window the result is 0.
int Window::GetCheck() const { return static_cast<int>(const_cast<Window*>(this)->SendMessage(BM_GETCHECK)); }
void Window::SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<std::uintptr_t>(check)); }
void Window::SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<std::uintptr_t>(start), end); }

void Window::GetSel(int& start, int& end) const {
    // Both ends are set first, so the caller gets 0 and 0 when there is no window.
    start = end = 0;
    if (peer_) peer_->Selection(start, end);
}

void Window::ScrollCaret() { SendMessage(EM_SCROLLCARET); }

bool Window::SetDlgItemText(int id, const std::string& text) {
    Window* item = GetDlgItem(id);
    if (!item) return false;
    item->SetWindowText(text);
    return true;
}

std::string Window::GetDlgItemText(int id) const {
    const Window* item = GetDlgItem(id);
    return item ? item->GetWindowText() : std::string();
}

bool Window::CheckDlgButton(int id, int check) {
    Window* item = GetDlgItem(id);
    if (!item) return false;
    item->SetCheck(check);
    return true;
}

int Window::IsDlgButtonChecked(int id) const {
    const Window* item = GetDlgItem(id);
    // A missing item reads as 0, just like an unchecked one.
    return item ? item->GetCheck() : 0;
}

void Window::InvalidateRect(const Rect* rect, bool erase) {
    if (peer_) peer_->Invalidate(rect, erase);
}

// The painter travels as an address in lParam, which works because SendMessage finishes before
// this method returns. Erasing comes first, or it would wipe out what WM_PAINT drew.
void Window::PaintTo(Painter& painter, bool erase) {
    if (erase) SendMessage(WM_ERASEBKGND, 0, reinterpret_cast<std::intptr_t>(&painter));
    SendMessage(WM_PAINT, 0, reinterpret_cast<std::intptr_t>(&painter));
}

Window* Window::SetCapture() {
    if (!peer_) return nullptr;
    // Returns the window that had the capture before, null when there was none.
    return std::exchange(capture, this);
}

Window* Window::GetCapture() { return capture; }

bool Window::ReleaseCapture() {
    // Clears the capture whichever window holds it, so a caller that means only its own must
    // compare first, as OnCancelMode does.
    capture = nullptr;
    return true;
}

void Window::DestroyOwnedWindows() {
    // Newest first, as a later window may be owned by an earlier one.
    for (;;) {
        // Each round searches the table anew, because destroying a window changes the table and
        // may take further windows with it.
        Window* owned = nullptr;
        for (auto it = Handles().rbegin(); it != Handles().rend() && owned == nullptr; ++it) {
            if (it->second->parent_ == this && it->second->kind_ == ControlKind::TopLevel) owned = it->second;
        }
        if (owned == nullptr) return;
        owned->goesWithOwner_ = true;
        // A window that refuses to go would be found again in every round, so the loop gives up
        // here.
        if (!owned->DestroyWindow()) return;
    }
}

void Window::DestroyChildren() {
    // Each child's own destruction removes it from the list.
    while (!children_.empty()) {
        Window* child = children_.back();
        // A child that could not be destroyed is taken off the list by hand, or the loop would
        // never end.
        if (!child->DestroyWindow()) std::erase(children_, child);
    }
}

bool Window::DestroyWindow() {
    if (!peer_) return false;
    // The windows it owns (dialogs, boxes) go first, as with Win32.
    DestroyOwnedWindows();
    // Handlers run by the owned windows may have destroyed this one too, and then the work is
    // already done.
    if (!peer_) return false;
    // Sent while the peer and the children still exist, so the handler can still read the
    // controls.
    SendMessage(WM_DESTROY);
    DestroyChildren();
    if (capture == this) capture = nullptr;
    // Taking the peer out first makes this object count as no window, so a message sent during
    // Destroy gets 0 and a second DestroyWindow returns false.
    std::unique_ptr<WindowPeer> peer = std::move(peer_);
    peer->Destroy();
    peer.reset();
    Handles().erase(handle_);
    MessageQueue::Current().RemoveWindow(this);
    // Only controls stand in the parent's list; owned top-level windows are found through the
    // handle table.
    if (parent_ && kind_ != ControlKind::TopLevel) std::erase(parent_->children_, this);
    // CWnd::OnNcDestroy: the main window's end is the thread's end.
    if (Application* app = Application::Current(); app && app->MainWindow() == this) {
        PostQuitMessage(0);
        app->SetMainWindow(nullptr);
    }
    PostNcDestroy();  // may delete this object: nothing may follow
    return true;
}

void Window::PostNcDestroy() {
    // The objects the framework made for template controls go with their windows.
    if (frameworkOwned_) delete this;
}

bool Window::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!peer_) return false;
    // The queued message holds the object's address, not its handle, which is why both
    // DestroyWindow and the destructor call RemoveWindow.
    MessageQueue::Current().Post(Message{this, message, wParam, lParam});
    return true;
}

// Runs the handler at once, inside the caller; the 0 for a missing window looks the same as a
// handler's 0.
std::intptr_t Window::SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!peer_) return 0;
    return WindowProc(message, wParam, lParam);
}

bool Window::SetTimer(std::uintptr_t id, unsigned elapse) {
    if (!peer_) return false;
    MessageQueue::Current().SetTimer(this, id, std::chrono::milliseconds(elapse));
    return true;
}

bool Window::KillTimer(std::uintptr_t id) { return MessageQueue::Current().KillTimer(this, id); }

std::intptr_t Window::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Only the mouse messages use the point. The macros keep the sign, so a captured mouse left of
    // the window gives a negative x.
    const Point point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    const auto flags = static_cast<unsigned>(wParam);
    switch (message) {
    // Turns the hook's answer round: 0 means the command was handled, 1 that nobody took it.
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? 0 : 1;
    case WM_CLOSE: OnClose(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_PAINT:
        // Without a painter in lParam there is nothing to draw on, and the message is dropped.
        if (lParam != 0) OnPaint(*reinterpret_cast<Painter*>(lParam));
        return 0;
    case WM_ERASEBKGND: return lParam != 0 && OnEraseBkgnd(*reinterpret_cast<Painter*>(lParam)) ? 1 : 0;
    case WM_SIZE:
        OnSize(static_cast<int>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
               HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case WM_SHOWWINDOW: OnShowWindow(wParam != 0); return 0;
    case WM_SETFOCUS: OnSetFocus(FromHandle(static_cast<WindowHandle>(wParam))); return 0;
    case WM_KILLFOCUS: OnKillFocus(FromHandle(static_cast<WindowHandle>(wParam))); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, point); return 0;
    case WM_CANCELMODE: OnCancelMode(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProc(message, wParam, lParam);
    }
}

std::intptr_t Window::DefWindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    // Needed besides the test in SendMessage, because OnSetFocus and OnKillFocus call this method
    // directly.
    if (!peer_) return 0;
    switch (message) {
    case BM_GETCHECK: return peer_->Check();
    case BM_SETCHECK: peer_->SetCheck(static_cast<int>(wParam)); return 0;
    case EM_GETSEL: {
        int start = 0, end = 0;
        peer_->Selection(start, end);
        return MAKELPARAM(start, end);
    }
    case EM_SETSEL:
        // Undoes the cast made in SetSel, so that a start of -1 arrives as -1 again.
        peer_->SetSelection(static_cast<int>(static_cast<std::intptr_t>(wParam)), static_cast<int>(lParam));
        return 0;
    case EM_SCROLLCARET: peer_->ScrollCaret(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The edit control's own procedure tells its parent.
        if (IsEditKind(kind_) && parent_) {
            parent_->SendMessage(WM_COMMAND, MAKEWPARAM(id_, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS),
                                 handle_);
        }
        return 0;
    default: return 0;
    }
}

// DestroyWindow may delete this object, so WindowProc touches no member after calling this hook.
void Window::OnClose() { DestroyWindow(); }

bool Window::OnCommand(int id, int notifyCode) { return OnCmdMsg(id, notifyCode); }

// The command route ends here with false, which WindowProc reports as 1.
bool Window::OnCmdMsg(int id, int notifyCode) {
    (void)id;
    (void)notifyCode;
    return false;
}

// Turns the pointer back into a handle, the form DefWindowProc expects. Without this call, the
// parent of an edit control would not get EN_SETFOCUS.
void Window::OnSetFocus(Window* oldFocus) { DefWindowProc(WM_SETFOCUS, oldFocus ? oldFocus->GetSafeHwnd() : 0, 0); }

void Window::OnKillFocus(Window* newFocus) { DefWindowProc(WM_KILLFOCUS, newFocus ? newFocus->GetSafeHwnd() : 0, 0); }

void Window::OnCancelMode() {
    if (capture == this) ReleaseCapture();
}

}  // namespace platform::gui
