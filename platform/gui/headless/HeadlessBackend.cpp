/*
 * Serves windows without a screen: a window is a set of fields, and nothing is drawn or read from
 * a user. The backend makes a peer for a frame, dialog or control; the peer answers from its own
 * fields and turns to the backend for the focus, a single handle shared by all windows. Messages
 * come through the MessageQueue, so waiting means sleeping until the next timer or ending the run.
 * Message boxes answer themselves, and their text and the dialog results go to stderr.
 */
#include "platform/gui/headless/HeadlessBackend.h"

#include "platform/gui/Dialog.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/UserInput.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace platform::gui {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// The dialog base units of an 8-point "MS Sans Serif" at 96 dpi.
constexpr Size kBaseUnits{6, 13};
// The caption and borders of a dialog frame, for the window rectangle around the client area.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 18;

class HeadlessBackend;

// A window that is nothing but its state.
class HeadlessPeer final : public WindowPeer {
public:
    // A top-level window starts hidden whatever its style says and appears through Show; a control
    // takes its visibility from WS_VISIBLE at once.
    HeadlessPeer(HeadlessBackend& backend, Window& window, std::string text, const Rect& rect, bool topLevel,
                 std::uint32_t style)
        : backend_(backend),
          window_(&window),
          text_(std::move(text)),
          rect_(rect),
          topLevel_(topLevel),
          enabled_((style & WS_DISABLED) == 0),
          visible_(!topLevel && (style & WS_VISIBLE) != 0) {}

    // Subclassing changes only the object behind the peer; text, place, check state and selection
    // stay.
    void Attach(Window& window) override { window_ = &window; }
    void Show(int showCommand) override;
    void Activate() override;
    void SetText(const std::string& text) override {
        text_ = text;
        // The old selection could reach past the end of the new text.
        selectionStart_ = selectionEnd_ = 0;
    }
    std::string Text() const override { return text_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }
    bool IsVisible() const override { return visible_; }
    Rect WindowRect() const override {
        // rect_ keeps the restored place meanwhile, so a later Show with another command brings it
        // back.
        if (maximized_) return Rect{0, 0, kScreenWidth, kScreenHeight};
        return rect_;
    }
    void Move(const Rect& rect) override {
        rect_ = rect;
        maximized_ = false;
    }
    Point ClientOrigin() const override {
        if (!dialogFrame_) return Point{WindowRect().left, WindowRect().top};
        return Point{rect_.left + kFrameBorder, rect_.top + kFrameBorder + kCaptionHeight};
    }
    Rect ClientRect() const override {
        const Rect r = WindowRect();
        if (!dialogFrame_) return Rect{0, 0, r.Width(), r.Height()};
        return Rect{0, 0, r.Width() - 2 * kFrameBorder, r.Height() - 2 * kFrameBorder - kCaptionHeight};
    }
    void Destroy() override;
    int Check() const override { return check_; }
    void SetCheck(int check) override { check_ = check; }
    void Selection(int& start, int& end) const override {
        start = selectionStart_;
        end = selectionEnd_;
    }
    void SetSelection(int start, int end) override {
        const int length = static_cast<int>(text_.size());
        if (start < 0) start = 0;
        // With five characters of text, (2, -1) selects 2 to 5, and (4, 1) is stored in order as 1
        // to 4.
        if (end < 0 || end > length) end = length;
        start = std::min(start, length);
        selectionStart_ = std::min(start, end);
        selectionEnd_ = std::max(start, end);
    }

    // A dialog's rectangle is its frame around the client area it was made with.
    void UseDialogFrame() {
        dialogFrame_ = true;
        // A client area from (100, 100) to (300, 200) gets the frame (97, 79) to (303, 203);
        // ClientOrigin and ClientRect take the same margins off again and give (100, 100) and 200
        // x 100. Call this once per peer, as each call widens the rectangle.
        rect_ = Rect{rect_.left - kFrameBorder, rect_.top - kFrameBorder - kCaptionHeight, rect_.right + kFrameBorder,
                     rect_.bottom + kFrameBorder};
    }

private:
    // The backend must outlive its peers: Activate and Destroy go through this reference.
    HeadlessBackend& backend_;
    Window* window_;
    std::string text_;
    Rect rect_;
    bool topLevel_;
    bool enabled_;
    bool visible_;
    bool maximized_ = false;
    bool dialogFrame_ = false;
    int check_ = 0;
    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

class HeadlessBackend final : public Backend {
public:
    // There are no native events: everything arrives through the MessageQueue.
    bool DispatchPending() override { return false; }

    void WaitMessage() override {
        if (auto timeout = MessageQueue::Current().TimeToNextTimer()) {
            // Returns after the sleep without a message of its own; the caller looks at the queue
            // again and finds the timer due.
            std::this_thread::sleep_for(*timeout);
            return;
        }
        // Nothing posted, no timer and no user: nothing can ever come. Ending beats hanging.
        std::fputs("setup-engine: the headless run waits for a message that can never come; it cannot continue\n",
                   stderr);
        std::fflush(stderr);
        // Code 1 sets this end apart from the 0 that destroying the main window posts.
        MessageQueue::Current().PostQuit(1);
    }

    // On the one thread, a post can only happen while WaitMessage is not blocked.
    void Wake() override {}

    std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title, std::uint32_t style,
                                                const Rect& rect, std::span<const std::uint8_t> icon) override {
        (void)style;
        (void)icon;
        // A frame gets no border or caption here, so its client area is as large as its window
        // rectangle.
        return std::make_unique<HeadlessPeer>(*this, window, title, rect, true, 0);
    }

    std::unique_ptr<WindowPeer> CreateDialogPeer(Dialog& dialog, const std::string& caption, std::uint32_t style,
                                                 const Rect& client, Window* owner) override {
        (void)owner;
        auto peer = std::make_unique<HeadlessPeer>(*this, dialog, caption, client, true, style & ~WS_VISIBLE);
        // Must follow construction, which stored the client rectangle as it came; until then the
        // peer has no frame around it.
        peer->UseDialogFrame();
        return peer;
    }

    std::unique_ptr<WindowPeer> CreateControlPeer(Window& control, Window& parent, ControlKind kind,
                                                  const std::string& text, std::uint32_t style,
                                                  const Rect& rect) override {
        (void)parent;
        (void)kind;
        return std::make_unique<HeadlessPeer>(*this, control, text, rect, false, style);
    }

    Size DialogBaseUnits(std::string_view fontName, int pointSize) const override {
        (void)fontName;
        // Other sizes scale from the 8-point units.
        return Size{(kBaseUnits.cx * pointSize + 4) / 8, (kBaseUnits.cy * pointSize + 4) / 8};
    }

    int MessageBox(Window* owner, const std::string& text, const std::string& caption, std::uint32_t style,
                   std::optional<int> answer) override {
        (void)owner;
        std::fprintf(stderr, "%s: %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
        std::fflush(stderr);
        // An answer supplied by the caller wins over the style's default button; either way the
        // call returns without waiting.
        return answer.value_or(ButtonsOfStyle(style).defaultId);
    }

    bool Unattended() const override { return true; }

    void DialogEnded(const std::string& templateName, int button) override {
        std::fprintf(stderr, "Dialog %s: %d\n", templateName.c_str(), button);
        std::fflush(stderr);
    }

    // Looked up by handle, so after subclassing the focus belongs to the object that now serves
    // the window.
    Window* Focus() const override { return Window::FromHandle(focus_); }

    void SetFocus(Window* window) override {
        Window* previous = Focus();
        if (previous == window) return;
        // Stored before FocusChanged, so code it runs that asks for the focus already gets the new
        // window.
        focus_ = window ? window->GetSafeHwnd() : 0;
        FocusChanged(previous, window);
    }

    int ScreenWidth() const override { return kScreenWidth; }
    int ScreenHeight() const override { return kScreenHeight; }

    void WindowGone(Window& window) {
        // Clears the focus without FocusChanged, so a window being destroyed is not told that it
        // lost it. The window must still have its handle here for the comparison to match.
        if (focus_ == window.GetSafeHwnd()) focus_ = 0;
    }

private:
    WindowHandle focus_ = 0;
};

void HeadlessPeer::Show(int showCommand) {
    // Both flags are set before Activate, which does nothing for a hidden window.
    visible_ = showCommand != SW_HIDE;
    maximized_ = showCommand == SW_SHOWMAXIMIZED;
    // Showing a top-level window activates it.
    if (visible_) Activate();
}

void HeadlessPeer::Activate() {
    // The window takes the focus unless one of its controls has it already (a dialog hands
    // it on to the control that had it last).
    if (!visible_ || !topLevel_) return;
    Window* focus = backend_.Focus();
    // Only direct children count as controls of the window. If the window itself has the focus,
    // SetFocus returns early and nothing is reported.
    if (focus == nullptr || focus->GetParent() != window_) backend_.SetFocus(window_);
}

void HeadlessPeer::Destroy() {
    // From here on, Activate can no longer give this window the focus.
    visible_ = false;
    backend_.WindowGone(*window_);
}

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace platform::gui
