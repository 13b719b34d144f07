/*
 * Keeps the drawing state and turns drawing calls in logical coordinates into Device calls in
 * device pixels. Setters replace one part of the state and return the old value, so that a caller
 * can put it back, while SaveDC and RestoreDC stack whole copies. Shapes go through LPtoDP first,
 * then are filled with a brush and outlined with the selected pen. The clip is the one part of the
 * state that is already in device coordinates, and it is passed on to the device whenever it
 * changes.
 */
#include "platform/gui/Painter.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform::gui {

// The colours are constants, so the colour scheme of the host has no influence.
COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    default: return RGB(0, 0, 0);  // GetSysColor's answer for an index it does not know
    }
}

Painter::Painter() = default;
Painter::~Painter() = default;

int Painter::SaveDC() {
    saved_.push_back(state_);
    // The new depth, 1 for the first save, is also the number that RestoreDC takes to return to
    // this state.
    return static_cast<int>(saved_.size());
}

bool Painter::RestoreDC(int saved) {
    const int depth = static_cast<int>(saved_.size());
    // A positive number names a saved state, a negative one counts back from the newest. With
    // three saved, -1 gives index 2 and 1 gives index 0. The resize below drops the restored state
    // and all newer ones, and a number out of range changes nothing.
    const int index = saved > 0 ? saved - 1 : depth + saved;
    if (saved == 0 || index < 0 || index >= depth) return false;
    state_ = saved_[static_cast<std::size_t>(index)];
    saved_.resize(static_cast<std::size_t>(index));
    // The device was told of the clip separately, so it must be told again or it would keep the
    // newer one.
    DeviceSetClip(state_.clip);
    return true;
}

Pen Painter::SelectPen(const Pen& pen) { return std::exchange(state_.pen, pen); }
Brush Painter::SelectBrush(const Brush& brush) { return std::exchange(state_.brush, brush); }
Font Painter::SelectFont(const Font& font) { return std::exchange(state_.font, font); }
COLORREF Painter::SetTextColor(COLORREF color) { return std::exchange(state_.textColor, color); }
COLORREF Painter::SetBkColor(COLORREF color) { return std::exchange(state_.bkColor, color); }
int Painter::SetBkMode(int mode) { return std::exchange(state_.bkMode, mode); }
unsigned Painter::SetTextAlign(unsigned align) { return std::exchange(state_.textAlign, align); }
int Painter::SetMapMode(int mode) { return std::exchange(state_.mapMode, mode); }
Point Painter::SetWindowOrg(int x, int y) { return std::exchange(state_.windowOrg, Point{x, y}); }
Point Painter::SetViewportOrg(int x, int y) { return std::exchange(state_.viewportOrg, Point{x, y}); }

// A zero extent would divide by zero; Windows refuses it and keeps the old one.
Size Painter::SetWindowExt(int cx, int cy) {
    if (cx == 0 || cy == 0) return state_.windowExt;
    return std::exchange(state_.windowExt, Size{cx, cy});
}

Size Painter::SetViewportExt(int cx, int cy) {
    if (cx == 0 || cy == 0) return state_.viewportExt;
    return std::exchange(state_.viewportExt, Size{cx, cy});
}

namespace {

// The 64-bit product keeps large coordinates from overflowing before the division, which truncates
// toward zero: -7 * 1 / 2 gives -3. The denominator must not be 0, which is why the extent setters
// refuse zeros.
int Scale(long long value, int numerator, int denominator) { return static_cast<int>(value * numerator / denominator); }

}  // namespace

Point Painter::LPtoDP(Point logical) const {
    // Only these two modes scale; in others the origins merely shift the point. With window origin
    // 100 and extent 1000, viewport origin 20 and extent 500, x = 300 becomes 200 * 500 / 1000 +
    // 20 = 120.
    const bool stretched = state_.mapMode == MM_ANISOTROPIC || state_.mapMode == MM_ISOTROPIC;
    const long long dx = static_cast<long long>(logical.x) - state_.windowOrg.x;
    const long long dy = static_cast<long long>(logical.y) - state_.windowOrg.y;
    if (!stretched)
        return Point{static_cast<int>(dx + state_.viewportOrg.x), static_cast<int>(dy + state_.viewportOrg.y)};
    return Point{Scale(dx, state_.viewportExt.cx, state_.windowExt.cx) + state_.viewportOrg.x,
                 Scale(dy, state_.viewportExt.cy, state_.windowExt.cy) + state_.viewportOrg.y};
}

Rect Painter::LPtoDP(const Rect& logical) const {
    const Point a = LPtoDP(Point{logical.left, logical.top});
    const Point b = LPtoDP(Point{logical.right, logical.bottom});
    // A mapping may mirror an axis; rectangles stay well ordered on the device.
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int Painter::ScaleX(int length) const {
    const bool stretched = state_.mapMode == MM_ANISOTROPIC || state_.mapMode == MM_ISOTROPIC;
    // A length has no origin to subtract, and a mirrored axis must not make it negative.
    return stretched ? std::abs(Scale(length, state_.viewportExt.cx, state_.windowExt.cx)) : std::abs(length);
}

int Painter::ScaleY(int length) const {
    const bool stretched = state_.mapMode == MM_ANISOTROPIC || state_.mapMode == MM_ISOTROPIC;
    return stretched ? std::abs(Scale(length, state_.viewportExt.cy, state_.windowExt.cy)) : std::abs(length);
}

// A pen of width 0, or one scaled down to nothing, still draws one pixel.
int Painter::PenPixels() const { return std::max(1, ScaleX(state_.pen.width)); }

int Painter::FontPixels() const {
    const int pixels = ScaleY(state_.font.height);
    // ScaleY drops the sign, but a font height needs it: in Windows a negative height measures the
    // characters and a positive one the whole cell. At double scale, -12 becomes -24.
    return state_.font.height < 0 ? -pixels : pixels;
}

std::optional<COLORREF> Painter::TextBackground() const {
    if (state_.bkMode == OPAQUE) return state_.bkColor;
    return std::nullopt;
}

void Painter::IntersectClipRect(const Rect& rect) {
    const Rect device = LPtoDP(rect);
    // Kept in device coordinates, so a later change of the mapping does not move it. Intersecting
    // can only shrink an existing clip; RestoreDC is what brings back a larger one.
    state_.clip = state_.clip ? IntersectRect(*state_.clip, device) : device;
    DeviceSetClip(state_.clip);
}

void Painter::FillRect(const Rect& rect, const Brush& brush) {
    if (brush.style == BS_NULL) return;
    const Rect device = LPtoDP(rect);
    if (!device.IsEmpty()) DeviceFillRect(device, brush.color);
}

void Painter::FrameRect(const Rect& rect, const Brush& brush) {
    if (brush.style == BS_NULL) return;
    const Rect r = LPtoDP(rect);
    if (r.IsEmpty()) return;
    // The frame is one logical unit thick but at least one pixel. The min and max below keep each
    // strip inside the rectangle: with top 10, bottom 11 and h = 3, both horizontal strips cover
    // just row 10.
    const int w = std::max(1, ScaleX(1));
    const int h = std::max(1, ScaleY(1));
    DeviceFillRect(Rect{r.left, r.top, r.right, std::min(r.bottom, r.top + h)}, brush.color);
    DeviceFillRect(Rect{r.left, std::max(r.top, r.bottom - h), r.right, r.bottom}, brush.color);
    DeviceFillRect(Rect{r.left, r.top, std::min(r.right, r.left + w), r.bottom}, brush.color);
    DeviceFillRect(Rect{std::max(r.left, r.right - w), r.top, r.right, r.bottom}, brush.color);
}

void Painter::StrokePolygon(std::span<const Point> devicePoints) {
    if (state_.pen.style == PS_NULL || devicePoints.size() < 2) return;
    std::vector<Point> closed(devicePoints.begin(), devicePoints.end());
    // ThinLine leaves out the last pixel of each segment, which the next segment then draws as its
    // first. The repeated first point adds the closing segment and with it the last corner.
    closed.push_back(devicePoints.front());
    const int width = PenPixels();
    if (width > 1 || state_.pen.style != PS_SOLID) {
        DevicePolyline(closed, state_.pen, width);
        return;
    }
    // Thin solid outlines go pixel by pixel, so that they fall where GDI puts them.
    for (std::size_t i = 1; i < closed.size(); ++i) ThinLine(closed[i - 1], closed[i], state_.pen.color);
}

// Bresenham's walk without the last pixel, as GDI draws one-pixel lines.
void Painter::ThinLine(Point from, Point to, COLORREF color) {
    Point a = from;
    const int dx = std::abs(to.x - a.x), sx = a.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - a.y), sy = a.y < to.y ? 1 : -1;
    // From (0,0) to (3,1), dx is 3, dy is -1 and error starts at 2; the pixels drawn are (0,0),
    // (1,0) and (2,1). Equal end points draw nothing.
    int error = dx + dy;
    while (a.x != to.x || a.y != to.y) {
        DeviceFillRect(Rect{a.x, a.y, a.x + 1, a.y + 1}, color);
        // Taken once for both tests, because the first one changes error. When both hold, the step
        // is diagonal.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

void Painter::Rectangle(const Rect& rect) {
    const Rect r = LPtoDP(rect);
    if (r.IsEmpty()) return;
    if (state_.brush.style != BS_NULL) DeviceFillRect(r, state_.brush.color);
    // Right and bottom lie outside the rectangle, so a 10 by 5 one at the origin is outlined on
    // columns 0 and 9 and rows 0 and 4. The outline comes after the fill, which would otherwise
    // cover it.
    const Point corners[] = {
        {r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
    StrokePolygon(corners);
}

void Painter::Polygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    std::vector<Point> device;
    device.reserve(points.size());
    for (Point p : points) device.push_back(LPtoDP(p));
    // Two points enclose no area and get only the outline.
    if (state_.brush.style != BS_NULL && device.size() >= 3) {
        const std::vector<Point> one[] = {device};
        DeviceFillPolygons(one, state_.brush.color);
    }
    StrokePolygon(device);
}

void Painter::PolyPolygon(std::span<const std::vector<Point>> polygons) {
    std::vector<std::vector<Point>> device;
    for (const auto& polygon : polygons) {
        std::vector<Point> points;
        for (Point p : polygon) points.push_back(LPtoDP(p));
        device.push_back(std::move(points));
    }
    // All polygons go to the device in one call, since overlaps between them can only be treated
    // as holes when they are seen together. The outlines follow, so that no fill covers them.
    if (state_.brush.style != BS_NULL) DeviceFillPolygons(device, state_.brush.color);
    for (const auto& polygon : device) StrokePolygon(polygon);
}

Point Painter::MoveTo(Point point) { return std::exchange(state_.position, point); }

void Painter::LineTo(Point point) {
    // The position is kept in logical units and mapped only now, so a mapping changed since MoveTo
    // also moves the start of the line.
    const Point from = LPtoDP(state_.position);
    const Point to = LPtoDP(point);
    // Set before the test for a null pen, so an invisible line still moves the position.
    state_.position = point;
    if (state_.pen.style == PS_NULL) return;
    const int width = PenPixels();
    if (width > 1 || state_.pen.style != PS_SOLID) {
        const Point line[] = {from, to};
        DevicePolyline(line, state_.pen, width);
        return;
    }
    ThinLine(from, to, state_.pen.color);
}

void Painter::TextOut(int x, int y, const std::string& text) {
    const bool updateCp = (state_.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the text starts at the current position, and x and y are ignored.
    const Point origin = LPtoDP(updateCp ? state_.position : Point{x, y});
    const int advance =
        DeviceTextOut(origin, text, state_.font, FontPixels(), state_.textAlign, state_.textColor, TextBackground());
    if (updateCp) {
        const bool stretched = state_.mapMode == MM_ANISOTROPIC || state_.mapMode == MM_ISOTROPIC;
        // The advance comes back in device pixels, so window and viewport extents swap roles: with
        // extents 1000 and 500, an advance of 40 pixels moves the position by 80 units.
        const int logical = stretched ? Scale(advance, state_.windowExt.cx, state_.viewportExt.cx) : advance;
        state_.position.x += logical;
    }
}

// Unlike TextOut, this takes no account of the text alignment and leaves the current position
// alone; the format flags go to the device as they are.
void Painter::DrawText(const std::string& text, const Rect& rect, unsigned format) {
    DeviceDrawText(LPtoDP(rect), text, state_.font, FontPixels(), format, state_.textColor, TextBackground());
}

}  // namespace platform::gui
