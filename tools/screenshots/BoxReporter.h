// The Qt backend for pictures: everything as the user sees it, except that a message box
// (a fatal error when the media does not fit a dialog) cannot wait for a click that never
// comes; it is written to standard error and takes its default button.
#pragma once

#include "platform/gui/Backend.h"

#include <memory>

namespace screenshots {

// Each override except MessageBox passes its arguments to inner_ unchanged, so windows, focus and
// measurements are the inner backend's own. A virtual function added to Backend needs a forward
// here too: one with a default body would otherwise run that body and bypass inner_.
class BoxReporter final : public platform::gui::Backend {
public:
    // Takes over the inner backend, which must not be null: the forwards call it without a check.
    explicit BoxReporter(std::unique_ptr<platform::gui::Backend> inner) : inner_(std::move(inner)) {}

    // The number of boxes written so far.
    int Boxes() const { return boxes_; }

    bool DispatchPending() override { return inner_->DispatchPending(); }
    void WaitMessage() override { inner_->WaitMessage(); }
    void Wake() override { inner_->Wake(); }
    // Adds no lock of its own; inner_ does not change after construction, so the call is as
    // thread-safe as the inner backend makes it.
    void WakeFromAnyThread() override { inner_->WakeFromAnyThread(); }
    // The peer passes straight to the caller, and no reference to it is kept here.
    std::unique_ptr<platform::gui::WindowPeer> CreateFramePeer(platform::gui::Window& window, const std::string& title,
                                                               std::uint32_t style, const platform::gui::Rect& rect,
                                                               std::span<const std::uint8_t> icon) override {
        return inner_->CreateFramePeer(window, title, style, rect, icon);
    }
    std::unique_ptr<platform::gui::WindowPeer> CreateDialogPeer(platform::gui::Dialog& dialog,
                                                                const std::string& caption, std::uint32_t style,
                                                                const platform::gui::Rect& client,
                                                                platform::gui::Window* owner) override {
        return inner_->CreateDialogPeer(dialog, caption, style, client, owner);
    }
    std::unique_ptr<platform::gui::WindowPeer> CreateControlPeer(platform::gui::Window& control,
                                                                 platform::gui::Window& parent,
                                                                 platform::gui::ControlKind kind,
                                                                 const std::string& text, std::uint32_t style,
                                                                 const platform::gui::Rect& rect) override {
        return inner_->CreateControlPeer(control, parent, kind, text, style, rect);
    }
    platform::gui::Size DialogBaseUnits(std::string_view fontName, int pointSize) const override {
        return inner_->DialogBaseUnits(fontName, pointSize);
    }
    // Does not reach inner_, so no box window exists that could hold up the run or take the focus.
    int MessageBox(platform::gui::Window* owner, const std::string& text, const std::string& caption,
                   std::uint32_t style, std::optional<int> answer) override;
    platform::gui::Window* Focus() const override { return inner_->Focus(); }
    void SetFocus(platform::gui::Window* window) override { inner_->SetFocus(window); }
    int ScreenWidth() const override { return inner_->ScreenWidth(); }
    int ScreenHeight() const override { return inner_->ScreenHeight(); }

private:
    std::unique_ptr<platform::gui::Backend> inner_;
    // Goes up for a box with a preset answer too. The tool's exit status depends on it: a count
    // above zero makes the run fail even when each image was written.
    int boxes_ = 0;
};

}  // namespace screenshots
