// Controls of dialogs on Qt: a widget per template control (label, push button, check box,
// group box, line edit, read-only text box, or a painted custom control).
#pragma once

#include "platform/gui/qt/QtPeer.h"

#include <QPointer>
#include <cstdint>

namespace platform::gui {

class QtControlPeer final : public QtPeer {
public:
    QtControlPeer(Window& control, QWidget& parent, ControlKind kind, const std::string& text, std::uint32_t style,
                  const Rect& rect);
    ~QtControlPeer() override;

    void Attach(Window& window) override;
    void Show(int showCommand) override;
    void SetText(const std::string& text) override;
    std::string Text() const override { return text_; }
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    bool IsVisible() const override;
    Rect WindowRect() const override;
    void Move(const Rect& rect) override;
    void Destroy() override;
    int Check() const override;
    void SetCheck(int check) override;
    void Selection(int& start, int& end) const override;
    void SetSelection(int start, int end) override;
    void ScrollCaret() override;
    void Invalidate(const Rect* rect, bool erase) override;
    QWidget* Widget() const override { return widget_; }

private:
    void Connect();

    Window* window_;
    ControlKind kind_;
    // The text as the program set it: Qt keeps texts converted (line breaks, "&" in labels).
    std::string text_;
    QPointer<QWidget> widget_;
};

}  // namespace platform::gui
