// A GDI-like device context: drawing objects, mapping modes, saved states and clipping on top
// of a few device primitives that each backend (QPainter, an image) supplies.
#pragma once

#include "platform/gui/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::gui {

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// System colours (GetSysColor), with the values of the Windows 95 standard scheme.
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
COLORREF GetSysColor(int index);

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
// A pen; width in logical units, 0 draws one pixel wide whatever the mapping.
struct Pen {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = RGB(0, 0, 0);
};

constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
struct Brush {
    int style = BS_SOLID;
    COLORREF color = RGB(255, 255, 255);
};
inline Brush SolidBrush(COLORREF color) { return Brush{BS_SOLID, color}; }
inline Pen SolidPen(COLORREF color, int width = 0) { return Pen{PS_SOLID, width, color}; }

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
// A font as LOGFONT describes it: a negative height is the character height, a positive
// one the cell height, 0 the default size; in logical units.
struct Font {
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    std::string faceName;
};

// Mapping modes, background modes, text alignment and DrawText formats.
constexpr int MM_TEXT = 1;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
constexpr unsigned DT_LEFT = 0x00;
constexpr unsigned DT_CENTER = 0x01;
constexpr unsigned DT_RIGHT = 0x02;
constexpr unsigned DT_VCENTER = 0x04;
constexpr unsigned DT_BOTTOM = 0x08;
constexpr unsigned DT_SINGLELINE = 0x20;

class Painter {
public:
    Painter();
    virtual ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // SaveDC returns the depth of the saved state (1, 2, ...); RestoreDC(n) goes back to the
    // state saved as n, a negative n counts back from the last (-1: the last). False when
    // there is no such state.
    int SaveDC();
    bool RestoreDC(int saved);

    // The objects in use; each returns the one it replaces.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& CurrentPen() const { return state_.pen; }
    const Brush& CurrentBrush() const { return state_.brush; }
    const Font& CurrentFont() const { return state_.font; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    unsigned SetTextAlign(unsigned align);
    int GetBkMode() const { return state_.bkMode; }

    // Mapping from logical units to device pixels. MM_TEXT is one to one with the origins
    // still applied; MM_ANISOTROPIC stretches the window extent onto the viewport extent.
    int SetMapMode(int mode);
    Point SetWindowOrg(int x, int y);
    Size SetWindowExt(int cx, int cy);
    Point SetViewportOrg(int x, int y);
    Size SetViewportExt(int cx, int cy);
    Point LPtoDP(Point logical) const;
    Rect LPtoDP(const Rect& logical) const;

    // Limits drawing to the part of the current clip region inside the rectangle (logical).
    void IntersectClipRect(const Rect& rect);
    // The clip rectangle in device pixels; none: the whole device.
    std::optional<Rect> ClipBox() const { return state_.clip; }

    // Filling and framing with a given brush, without the pen (FillRect, FrameRect: one
    // logical unit wide, inside the rectangle).
    void FillRect(const Rect& rect, const Brush& brush);
    void FillSolidRect(const Rect& rect, COLORREF color) { FillRect(rect, SolidBrush(color)); }
    void FrameRect(const Rect& rect, const Brush& brush);
    // Shapes with the current pen (outline) and brush (interior).
    void Rectangle(const Rect& rect);
    void Polygon(std::span<const Point> points);
    void PolyPolygon(std::span<const std::vector<Point>> polygons);
    // Lines with the current pen; LineTo leaves out the last pixel, as GDI does.
    Point MoveTo(Point point);
    void LineTo(Point point);
    // Text in the current font and text colour; an opaque background fills its box first.
    void TextOut(int x, int y, const std::string& text);
    void DrawText(const std::string& text, const Rect& rect, unsigned format);

protected:
    // Device primitives, in pixels with the clip already set. A brush or pen of the null
    // style never reaches them. Texts are Windows-1252 bytes.
    virtual void DeviceFillPolygons(std::span<const std::vector<Point>> polygons, COLORREF color) = 0;
    virtual void DeviceFillRect(const Rect& rect, COLORREF color) = 0;
    virtual void DevicePolyline(std::span<const Point> points, const Pen& pen, int pixelWidth) = 0;
    // Draws the text with its reference point at `origin` per TA_ alignment; returns the
    // advance in pixels (for TA_UPDATECP).
    virtual int DeviceTextOut(Point origin, const std::string& text, const Font& font, int pixelHeight, unsigned align,
                              COLORREF color, std::optional<COLORREF> background) = 0;
    // Draws the text in the rectangle with the DT_ format.
    virtual void DeviceDrawText(const Rect& rect, const std::string& text, const Font& font, int pixelHeight,
                                unsigned format, COLORREF color, std::optional<COLORREF> background) = 0;
    virtual void DeviceSetClip(const std::optional<Rect>& clip) = 0;

private:
    struct State {
        Pen pen;
        Brush brush;
        Font font;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        unsigned textAlign = TA_LEFT | TA_TOP;
        int mapMode = MM_TEXT;
        Point windowOrg;
        Size windowExt{1, 1};
        Point viewportOrg;
        Size viewportExt{1, 1};
        Point position;
        std::optional<Rect> clip;
    };
    int ScaleX(int length) const;
    int ScaleY(int length) const;
    int PenPixels() const;
    int FontPixels() const;
    std::optional<COLORREF> TextBackground() const;
    void StrokePolygon(std::span<const Point> devicePoints);
    void ThinLine(Point from, Point to, COLORREF color);

    State state_;
    std::vector<State> saved_;
};

}  // namespace platform::gui
