// The Painter on a QPainter: for custom controls in paint events, and for images.
#pragma once

#include "platform/gui/Painter.h"

class QPainter;

namespace platform::gui {

class QtPainter : public Painter {
public:
    // Draws on the painter, which must stay active while this object lives; no antialiasing,
    // so edges fall on whole pixels as with GDI.
    explicit QtPainter(QPainter& painter);
    ~QtPainter() override;

protected:
    void DeviceFillPolygons(std::span<const std::vector<Point>> polygons, COLORREF color) override;
    void DeviceFillRect(const Rect& rect, COLORREF color) override;
    void DevicePolyline(std::span<const Point> points, const Pen& pen, int pixelWidth) override;
    int DeviceTextOut(Point origin, const std::string& text, const Font& font, int pixelHeight, unsigned align,
                      COLORREF color, std::optional<COLORREF> background) override;
    void DeviceDrawText(const Rect& rect, const std::string& text, const Font& font, int pixelHeight, unsigned format,
                        COLORREF color, std::optional<COLORREF> background) override;
    void DeviceSetClip(const std::optional<Rect>& clip) override;

private:
    QPainter& painter_;
};

}  // namespace platform::gui
