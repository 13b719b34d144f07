// A Painter on a plain pixel grid for tests: fills, polygons and thin lines land on pixels
// that can be read back; texts are recorded with their place and format instead of drawn.
#pragma once

#include "platform/gui/Painter.h"

#include <string>
#include <vector>

namespace ui::testing {

struct DrawnText {
    std::string text;
    platform::gui::Rect rect;  // DrawText: the rectangle; TextOut: the origin in left and top
    unsigned format = 0;       // DrawText: the DT_ format; TextOut: the TA_ alignment
    platform::gui::COLORREF color = 0;
    bool opaque = false;
    platform::gui::Font font;
    int pixelHeight = 0;
};

class GridPainter final : public platform::gui::Painter {
public:
    // Every pixel starts as `untouched`, so tests can tell what was never drawn.
    GridPainter(int width, int height, platform::gui::COLORREF untouched);

    platform::gui::COLORREF Pixel(int x, int y) const;
    const std::vector<DrawnText>& Texts() const { return texts_; }

protected:
    void DeviceFillPolygons(std::span<const std::vector<platform::gui::Point>> polygons,
                            platform::gui::COLORREF color) override;
    void DeviceFillRect(const platform::gui::Rect& rect, platform::gui::COLORREF color) override;
    void DevicePolyline(std::span<const platform::gui::Point> points, const platform::gui::Pen& pen,
                        int pixelWidth) override;
    int DeviceTextOut(platform::gui::Point origin, const std::string& text, const platform::gui::Font& font,
                      int pixelHeight, unsigned align, platform::gui::COLORREF color,
                      std::optional<platform::gui::COLORREF> background) override;
    void DeviceDrawText(const platform::gui::Rect& rect, const std::string& text, const platform::gui::Font& font,
                        int pixelHeight, unsigned format, platform::gui::COLORREF color,
                        std::optional<platform::gui::COLORREF> background) override;
    void DeviceSetClip(const std::optional<platform::gui::Rect>& clip) override { clip_ = clip; }

private:
    void Plot(int x, int y, platform::gui::COLORREF color);

    int width_;
    int height_;
    std::vector<platform::gui::COLORREF> pixels_;
    std::optional<platform::gui::Rect> clip_;
    std::vector<DrawnText> texts_;
};

}  // namespace ui::testing
