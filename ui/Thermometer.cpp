/*
 * Paints a progress bar from current_ and maximum_ in three layers: the raised block, the sunken
 * trough and the percentage text. SetPos and ShowPercent store a value and invalidate the window,
 * and OnPaint works everything out afresh from the fields. SetRange alone leaves the old picture
 * standing, so a new maximum shows with the next repaint, such as the one SetPos asks for.
 */
#include "ui/Thermometer.h"

#include "engine/WinFormat.h"
#include "platform/gui/Painter.h"

#include <algorithm>

namespace ui {

namespace gui = platform::gui;

const gui::RuntimeClass Thermometer::classThermometer = {"Thermometer", sizeof(Thermometer), &gui::Window::classWindow,
                                                         &gui::CreateByName<Thermometer>};

namespace {

const gui::ClassRegistration registration(Thermometer::classThermometer);

void Fill(gui::Painter& painter, const gui::Brush& brush, std::initializer_list<gui::Rect> rects) {
    for (const gui::Rect& rect : rects) painter.FillRect(rect, brush);
}

}  // namespace

void Thermometer::SetPos(std::uint32_t value) {
    current_ = value;
    InvalidateRect(nullptr, false);
}

void Thermometer::ShowPercent(bool show) {
    showPercent_ = show;
    InvalidateRect(nullptr, false);
}

void Thermometer::OnPaint(gui::Painter& painter) {
    const gui::Brush face = gui::SolidBrush(gui::GetSysColor(gui::COLOR_BTNFACE));
    const gui::Brush highlight = gui::SolidBrush(gui::GetSysColor(gui::COLOR_BTNHIGHLIGHT));
    const gui::Brush shadow = gui::SolidBrush(gui::GetSysColor(gui::COLOR_BTNSHADOW));
    const gui::Brush black = gui::SolidBrush(gui::RGB(0, 0, 0));

    const int saved = painter.SaveDC();
    const gui::Rect client = GetClientRect();
    painter.FrameRect(client, black);
    const int L = client.left + 1, T = client.top + 1, R = client.right - 1, B = client.bottom - 1;
    // Keeps the fills below off the black frame, even where the block's rectangles reach past the
    // right edge.
    painter.IntersectClipRect(gui::Rect{L, T, R, B});

    // The product wraps at 32 bits as the original arithmetic does. A maximum of 0 shows an
    // empty bar instead of dividing by zero.
    const std::uint32_t width = static_cast<std::uint32_t>(R - L);
    // A client area 202 wide gives L 1, R 201 and a width of 200, so 50 of 100 puts the end at
    // 100.
    const std::uint32_t end = maximum_ == 0 ? 0 : (width * current_) / maximum_;
    // Past R + 2 every rectangle that uses X lies outside the clip; keeping it there keeps
    // the coordinates within int.
    const int X = static_cast<int>(std::min<std::uint32_t>(end, static_cast<std::uint32_t>(std::max(R + 2, 0))));

    if (X > 1) {
        Fill(painter, highlight,
             {{L, T, X, T + 1}, {L, T + 1, X - 1, T + 2}, {L, T + 2, L + 1, B}, {L + 1, T + 2, L + 2, B - 1}});
        Fill(painter, shadow,
             {{L + 1, B - 1, X, B}, {L + 2, B - 2, X, B - 1}, {X - 2, T + 2, X - 1, B - 1}, {X - 1, T + 1, X, B - 1}});
        Fill(painter, face, {{L + 2, T + 2, X - 2, B - 2}});
    }
    if (static_cast<std::uint32_t>(R - L) > end) {
        // The trough is laid out for the full bar and the clip cuts away its left part. Clipping
        // can only shrink until RestoreDC, so the block has to be drawn first. At 150 of 100 the
        // end is 300 on a width of 200, and this part is skipped.
        painter.IntersectClipRect(gui::Rect{X + 1, T, R, B});
        Fill(painter, face,
             {{L + 3, T + 3, R - 3, B - 3},
              {L, T, R, T + 2},
              {L, T + 2, L + 2, B},
              {L + 2, B - 2, R, B},
              {R - 2, T + 2, R, B - 2}});
        Fill(painter, shadow, {{L + 2, T + 2, L + 3, B - 2}, {L + 3, T + 2, R - 3, T + 3}});
        Fill(painter, highlight, {{L + 3, B - 3, R - 2, B - 2}, {R - 3, T + 2, R - 2, B - 2}});
    }
    painter.RestoreDC(saved);

    if (showPercent_) {
        // Division drops the fraction, so 2 of 3 shows as 66 %. The product fits 32 bits for
        // values up to 42949672.
        const std::uint32_t percent = maximum_ == 0 ? 0 : (current_ * 100u) / maximum_;
        // Lets the bar show between the letters. The clip is already restored, so the text may
        // cross both parts.
        const int oldMode = painter.SetBkMode(gui::TRANSPARENT);
        painter.DrawText(engine::FormatText("%d %%", {percent}), client,
                         gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE);
        painter.SetBkMode(oldMode);
    }
}

}  // namespace ui
