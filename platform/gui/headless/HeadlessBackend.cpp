#include "platform/gui/headless/HeadlessBackend.h"

#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageQueue.h"

#include <cstdio>
#include <thread>

namespace platform::gui {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class HeadlessBackend;

// A window that is nothing but its state.
class HeadlessPeer final : public WindowPeer {
public:
    HeadlessPeer(HeadlessBackend& backend, Window& window, std::string text, const Rect& rect)
        : backend_(backend), window_(window), text_(std::move(text)), rect_(rect) {}

    void Show(int showCommand) override;
    void SetText(const std::string& text) override { text_ = text; }
    std::string Text() const override { return text_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }
    bool IsVisible() const override { return visible_; }
    Rect WindowRect() const override {
        return maximized_ ? Rect{0, 0, kScreenWidth, kScreenHeight} : rect_;
    }
    void Destroy() override;

private:
    HeadlessBackend& backend_;
    Window& window_;
    std::string text_;
    Rect rect_;
    bool enabled_ = true;
    bool visible_ = false;
    bool maximized_ = false;
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(AnswerSource* answers) : answers_(answers) {}

    // There are no native events: everything arrives through the MessageQueue.
    bool DispatchPending() override { return false; }

    void WaitMessage() override {
        if (auto timeout = MessageQueue::Current().TimeToNextTimer()) {
            std::this_thread::sleep_for(*timeout);
            return;
        }
        // Nothing posted, no timer and no user: nothing can ever come. Ending beats hanging.
        std::fputs("setup: the headless run waits for a message that can never come; it cannot continue\n",
                   stderr);
        std::fflush(stderr);
        MessageQueue::Current().PostQuit(1);
    }

    // On the one thread, a post can only happen while WaitMessage is not blocked.
    void Wake() override {}

    std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title, std::uint32_t style,
                                                const Rect& rect, std::span<const std::uint8_t> icon) override {
        (void)style;
        (void)icon;
        return std::make_unique<HeadlessPeer>(*this, window, title, rect);
    }

    int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                   std::uint32_t style) override {
        (void)owner;
        std::fprintf(stderr, "%s: %s\n", OneLine(caption).c_str(), OneLine(text).c_str());
        std::fflush(stderr);
        if (answers_) {
            if (auto answer = answers_->MessageBoxAnswer(text, caption, style)) return *answer;
        }
        return ButtonsOfStyle(style).defaultId;
    }

    Window* Focus() const override { return focus_; }
    void SetFocus(Window* window) override { focus_ = window; }
    int ScreenWidth() const override { return kScreenWidth; }
    int ScreenHeight() const override { return kScreenHeight; }

    void WindowGone(Window& window) {
        if (focus_ == &window) focus_ = nullptr;
    }

private:
    AnswerSource* answers_;
    Window* focus_ = nullptr;
};

void HeadlessPeer::Show(int showCommand) {
    visible_ = showCommand != SW_HIDE;
    maximized_ = showCommand == SW_SHOWMAXIMIZED;
    // Every showing command but SW_HIDE activates the window, which takes the focus.
    if (visible_) backend_.SetFocus(&window_);
}

void HeadlessPeer::Destroy() {
    visible_ = false;
    backend_.WindowGone(window_);
}

}  // namespace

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

std::unique_ptr<Backend> CreateHeadlessBackend(AnswerSource* answers) {
    return std::make_unique<HeadlessBackend>(answers);
}

}  // namespace platform::gui
