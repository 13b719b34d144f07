#include "platform/gui/Window.h"

#include "platform/gui/Application.h"
#include "platform/gui/Backend.h"
#include "platform/gui/MessageQueue.h"

namespace platform::gui {

Window::Window() = default;

Window::~Window() {
    // A window object deleted while its window exists takes the window with it, without
    // the destruction hooks (the object is already half gone).
    MessageQueue::Current().RemoveWindow(this);
    if (peer_) {
        peer_->Destroy();
        peer_.reset();
    }
    if (Application* app = Application::Current(); app && app->MainWindow() == this) app->SetMainWindow(nullptr);
}

bool Window::CreateFrame(const std::string& title, std::uint32_t style, const Rect& rect,
                         std::span<const std::uint8_t> icon) {
    if (peer_) return false;
    peer_ = CurrentBackend().CreateFramePeer(*this, title, style, rect, icon);
    return peer_ != nullptr;
}

bool Window::IsWindow() const {
    return peer_ != nullptr;
}

void Window::ShowWindow(int showCommand) {
    if (peer_) peer_->Show(showCommand);
}

void Window::SetWindowText(const std::string& text) {
    if (peer_) peer_->SetText(text);
}

std::string Window::GetWindowText() const {
    return peer_ ? peer_->Text() : std::string();
}

void Window::EnableWindow(bool enable) {
    if (peer_) peer_->SetEnabled(enable);
}

bool Window::IsWindowEnabled() const {
    return peer_ && peer_->IsEnabled();
}

bool Window::IsWindowVisible() const {
    return peer_ && peer_->IsVisible();
}

Rect Window::WindowRect() const {
    return peer_ ? peer_->WindowRect() : Rect{};
}

bool Window::DestroyWindow() {
    if (!peer_) return false;
    std::unique_ptr<WindowPeer> peer = std::move(peer_);
    peer->Destroy();
    peer.reset();
    MessageQueue::Current().RemoveWindow(this);
    // CWnd::OnNcDestroy: the main window's end is the thread's end.
    if (Application* app = Application::Current(); app && app->MainWindow() == this) {
        PostQuitMessage(0);
        app->SetMainWindow(nullptr);
    }
    PostNcDestroy();  // may delete this object: nothing may follow
    return true;
}

bool Window::PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!peer_) return false;
    MessageQueue::Current().Post(Message{this, message, wParam, lParam});
    return true;
}

std::intptr_t Window::SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!peer_) return 0;
    return WindowProc(message, wParam, lParam);
}

bool Window::SetTimer(std::uintptr_t id, unsigned elapse) {
    if (!peer_) return false;
    MessageQueue::Current().SetTimer(this, id, std::chrono::milliseconds(elapse));
    return true;
}

bool Window::KillTimer(std::uintptr_t id) {
    return MessageQueue::Current().KillTimer(this, id);
}

std::intptr_t Window::WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
    (void)lParam;
    switch (message) {
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? 0 : 1;
    case WM_CLOSE: OnClose(); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    default: return 0;
    }
}

void Window::OnClose() {
    DestroyWindow();
}

bool Window::OnCommand(int id, int notifyCode) {
    (void)id;
    (void)notifyCode;
    return false;
}

}  // namespace platform::gui
