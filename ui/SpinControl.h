// The up/down button pair of window class "KRTSPIN": a press tells the parent at once,
// again after 400 ms and then every 50 ms while the button is held.
#pragma once

#include "platform/gui/Window.h"

#include <array>
#include <cstdint>

namespace ui {

class SpinControl : public platform::gui::Window {
public:
    static const platform::gui::RuntimeClass classSpinControl;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classSpinControl; }

    static constexpr std::uintptr_t kRepeatTimer = 1024;

    // 0 when no repeat timer runs, else its period in milliseconds.
    std::int32_t TimerInterval() const { return timerInterval_; }
    // 1 up or 2 down held with the pointer over it; negative: held, pointer elsewhere; 0: none.
    std::int32_t Pressed() const { return pressed_; }
    const platform::gui::Rect& UpRect() const { return upRect_; }
    const platform::gui::Rect& DownRect() const { return downRect_; }
    const std::array<platform::gui::Point, 3>& UpArrow() const { return upArrow_; }
    const std::array<platform::gui::Point, 3>& DownArrow() const { return downArrow_; }

    void OnPaint(platform::gui::Painter& painter) override;
    void OnSize(int type, int cx, int cy) override;
    // Painting always covers the whole control.
    bool OnEraseBkgnd(platform::gui::Painter& painter) override;
    void OnCancelMode() override;
    void OnLButtonDown(unsigned flags, platform::gui::Point point) override;
    void OnLButtonUp(unsigned flags, platform::gui::Point point) override;
    void OnMouseMove(unsigned flags, platform::gui::Point point) override;
    void OnTimer(std::uintptr_t id) override;
    // The object goes with its window.
    void PostNcDestroy() override { delete this; }

private:
    void Release();
    void SetRepeat(std::int32_t interval);
    void NotifyParent();
    void DrawBevel(platform::gui::Painter& painter, const platform::gui::Rect& button, bool sunken) const;

    std::int32_t timerInterval_ = 0;
    std::int32_t firstDelay_ = 400;
    std::int32_t repeatInterval_ = 50;
    std::int32_t pressed_ = 0;
    platform::gui::Rect upRect_;
    platform::gui::Rect downRect_;
    std::array<platform::gui::Point, 3> upArrow_{};
    std::array<platform::gui::Point, 3> downArrow_{};
};

}  // namespace ui
