/*
 * Draws two stacked arrow buttons and turns a held mouse button into repeated WM_COMMAND messages
 * to the parent. The state is in pressed_: its size names the button and its sign tells whether
 * the pointer is over it. OnLButtonDown sets it and takes the capture, OnMouseMove flips the sign,
 * and only a positive value is painted sunken or reported by NotifyParent. Button-up and cancel
 * mode both end the hold through Release. OnSize has to fill the rectangles before painting or hit
 * tests mean anything.
 */
#include "ui/SpinControl.h"

#include "platform/gui/Painter.h"

#include <cstdlib>

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass SpinControl::classSpinControl = {"SpinControl", sizeof(SpinControl), &gui::Window::classWindow,
                                                         &gui::CreateByName<SpinControl>};

namespace {

const gui::ClassRegistration registration(SpinControl::classSpinControl);

gui::Rect Shrunk(const gui::Rect& rect, int by) {
    return gui::Rect{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

}  // namespace

void SpinControl::OnSize(int type, int cx, int cy) {
    if (type != gui::SIZE_RESTORED) return;
    const int w = cx;
    const int h2 = cy / 2;
    upRect_ = gui::Rect{0, 0, w, h2};
    downRect_ = gui::Rect{0, h2, w, 2 * h2};
    upArrow_ = {gui::Point{w / 2 - 1, 2}, gui::Point{2, h2 - 4}, gui::Point{w - 4, h2 - 4}};
    downArrow_ = {gui::Point{w / 2 - 1, 2 * h2 - 4}, gui::Point{2, h2 + 2}, gui::Point{w - 4, h2 + 2}};
}

void SpinControl::OnPaint(gui::Painter& painter) {
    const gui::Brush black = gui::SolidBrush(gui::RGB(0, 0, 0));
    const gui::Brush face = gui::SolidBrush(gui::GetSysColor(gui::COLOR_BTNFACE));
    for (const gui::Rect* button : {&upRect_, &downRect_}) {
        painter.FrameRect(*button, black);
        painter.FillRect(Shrunk(*button, 1), face);
    }

    const gui::Brush oldBrush = painter.SelectBrush(black);
    auto arrow = [&](const std::array<gui::Point, 3>& points, bool pressed) {
        std::array<gui::Point, 3> moved = points;
        if (pressed) {
            for (gui::Point& point : moved) point = gui::Point{point.x + 1, point.y + 1};
        }
        painter.Polygon(moved);
    };
    arrow(upArrow_, pressed_ == 1);
    arrow(downArrow_, pressed_ == 2);
    painter.SelectBrush(oldBrush);

    DrawBevel(painter, upRect_, pressed_ == 1);
    DrawBevel(painter, downRect_, pressed_ == 2);
}

void SpinControl::DrawBevel(gui::Painter& painter, const gui::Rect& button, bool sunken) const {
    gui::Rect r = Shrunk(button, 1);
    // A pen marks the pixels its coordinates name, while a rectangle's right and bottom lie one
    // past its last pixel. A button from 0,0 to 20,10 thus gets its bevel on 1,1 to 18,8, just
    // inside the black frame.
    r.right -= 1;
    r.bottom -= 1;
    const gui::Pen highlight = gui::SolidPen(gui::GetSysColor(gui::COLOR_BTNHIGHLIGHT), 1);
    const gui::Pen shadow = gui::SolidPen(gui::GetSysColor(gui::COLOR_BTNSHADOW), 1);
    const gui::Pen oldPen = painter.SelectPen(sunken ? shadow : highlight);
    painter.MoveTo(gui::Point{r.left, r.bottom});
    painter.LineTo(gui::Point{r.left, r.top});
    painter.LineTo(gui::Point{r.right, r.top});
    painter.SelectPen(sunken ? highlight : shadow);
    painter.LineTo(gui::Point{r.right, r.bottom});
    painter.LineTo(gui::Point{r.left + 1, r.bottom});
    painter.SelectPen(oldPen);
}

bool SpinControl::OnEraseBkgnd(gui::Painter& painter) {
    (void)painter;
    return true;
}

void SpinControl::OnLButtonDown(unsigned flags, gui::Point point) {
    (void)flags;
    // Set before NotifyParent, which sends nothing while this is 0. A point outside upRect_ counts
    // as the down button.
    pressed_ = upRect_.Contains(point) ? 1 : 2;
    SetCapture();
    InvalidateRect(nullptr, false);
    NotifyParent();
    SetRepeat(firstDelay_);
}

void SpinControl::OnMouseMove(unsigned flags, gui::Point point) {
    (void)flags;
    if (pressed_ == 0) return;
    const int button = std::abs(pressed_);
    const gui::Rect& rect = button == 1 ? upRect_ : downRect_;
    // Leaving the down button turns 2 into -2, and coming back restores 2. The timer runs on
    // meanwhile, but NotifyParent stays silent.
    const int now = rect.Contains(point) ? button : -button;
    if (now == pressed_) return;
    pressed_ = now;
    InvalidateRect(nullptr, true);
}

void SpinControl::OnLButtonUp(unsigned flags, gui::Point point) {
    (void)flags;
    (void)point;
    Release();
}

void SpinControl::OnCancelMode() { Release(); }

void SpinControl::Release() {
    pressed_ = 0;
    SetRepeat(0);
    ReleaseCapture();
    InvalidateRect(nullptr, true);
}

void SpinControl::OnTimer(std::uintptr_t id) {
    (void)id;
    // The first tick finds 400 here and switches to 50; later ticks find 50 and leave the timer
    // alone.
    if (timerInterval_ == firstDelay_) SetRepeat(repeatInterval_);
    NotifyParent();
}

void SpinControl::SetRepeat(std::int32_t interval) {
    if (timerInterval_ != 0) KillTimer(kRepeatTimer);
    // Stays 0 when SetTimer fails, so a nonzero value means a timer that a later call must kill.
    timerInterval_ = 0;
    if (interval != 0 && SetTimer(kRepeatTimer, static_cast<unsigned>(interval))) timerInterval_ = interval;
}

void SpinControl::NotifyParent() {
    if (pressed_ <= 0) return;
    gui::Window* parent = GetParent();
    if (parent == nullptr) return;
    // The low word of lParam carries just the low 16 bits of the window handle and the high word
    // the button, 1 or 2, so the parent can't read lParam as a full handle.
    parent->SendMessage(gui::WM_COMMAND, gui::MAKEWPARAM(GetDlgCtrlID(), 0),
                        gui::MAKELPARAM(static_cast<int>(GetSafeHwnd() & 0xFFFF), pressed_));
}

}  // namespace ui
