/*
 * Renders shapes in plain software so that a test can compare exact pixels. Fills, polygons and
 * lines are broken into single points that go through Plot, which applies the grid bounds and the
 * current clip before it colours the row-by-row array. Text takes another path: it is appended to
 * a list in call order, unclipped, and changes no pixel.
 */
#include "GridPainter.h"

#include <algorithm>
#include <cstdlib>

namespace ui::testing {

namespace gui = platform::gui;

GridPainter::GridPainter(int width, int height, gui::COLORREF untouched)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), untouched) {}

// x must lie within the row: at() checks only the combined index, so on a 10 by 10 grid Pixel(10,
// 0) reads the pixel at (0, 1).
gui::COLORREF GridPainter::Pixel(int x, int y) const { return pixels_.at(static_cast<std::size_t>(y * width_ + x)); }

void GridPainter::Plot(int x, int y, gui::COLORREF color) {
    // Shapes may hang over the edge; without this test the unchecked index below would land in
    // another row or outside the array.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (clip_ && !clip_->Contains(gui::Point{x, y})) return;
    pixels_[static_cast<std::size_t>(y * width_ + x)] = color;
}

void GridPainter::DeviceFillRect(const gui::Rect& rect, gui::COLORREF color) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) Plot(x, y, color);
    }
}

void GridPainter::DeviceFillPolygons(std::span<const std::vector<gui::Point>> polygons, gui::COLORREF color) {
    // Even-odd rule at pixel centres: enough for the triangles and rectangles tests draw.
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // One flag serves all polygons of the call, so an area covered by two of them is left
            // out, like a hole.
            bool inside = false;
            for (const std::vector<gui::Point>& polygon : polygons) {
                for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
                    const gui::Point a = polygon[i], b = polygon[j];
                    // With whole-number corners no corner lies on a centre line, and a horizontal
                    // edge fails the first test, which keeps the divisor from being zero. For
                    // upright edges at x 2 and 4, columns 2 and 3 are filled.
                    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / double(b.y - a.y) + a.x)
                        inside = !inside;
                }
            }
            if (inside) Plot(x, y, color);
        }
    }
}

void GridPainter::DevicePolyline(std::span<const gui::Point> points, const gui::Pen& pen, int pixelWidth) {
    (void)pixelWidth;
    // Bresenham, leaving out the last point of each segment as GDI's LineTo does.
    for (std::size_t i = 1; i < points.size(); ++i) {
        int x = points[i - 1].x, y = points[i - 1].y;
        const int x1 = points[i].x, y1 = points[i].y;
        const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
        // From (0,0) to (3,1) error starts at 3 - 1 = 2 and the loop plots (0,0), (1,0) and (2,1).
        int error = dx + dy;
        while (x != x1 || y != y1) {
            Plot(x, y, pen.color);
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x += sx;
            }
            if (twice <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
}

int GridPainter::DeviceTextOut(gui::Point origin, const std::string& text, const gui::Font& font, int pixelHeight,
                               unsigned align, gui::COLORREF color, std::optional<gui::COLORREF> background) {
    // The origin becomes a rectangle of zero size, and of the background only its presence is
    // kept.
    texts_.push_back(DrawnText{text, gui::Rect{origin.x, origin.y, origin.x, origin.y}, align, color,
                               background.has_value(), font, pixelHeight});
    return 0;
}

void GridPainter::DeviceDrawText(const gui::Rect& rect, const std::string& text, const gui::Font& font, int pixelHeight,
                                 unsigned format, gui::COLORREF color, std::optional<gui::COLORREF> background) {
    texts_.push_back(DrawnText{text, rect, format, color, background.has_value(), font, pixelHeight});
}

}  // namespace ui::testing
