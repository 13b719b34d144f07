/*
 * Carries out the Painter's device-level drawing on a QPainter, translating GDI colours, pens,
 * fonts and alignment flags into Qt's terms. Coordinates and pixel heights are used as they
 * arrive, without scaling. The text and line methods save and restore the painter's state, so
 * their pen and font don't leak into the next call, while a clip stays until DeviceSetClip changes
 * it.
 */
#include "platform/gui/qt/QtPainter.h"

#include "platform/gui/qt/QtPeer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace platform::gui {

namespace {

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

// The sign of pixelHeight picks its meaning: -13 is a character height and gives 13 pixels, 20 is
// a cell height and gives 16, and 0 keeps the dialog font's size. The requested face goes ahead of
// the dialog font's families, which remain as fallbacks.
QFont ToQFont(const Font& font, int pixelHeight) {
    QFont result = DialogFont();
    if (!font.faceName.empty()) result.setFamilies(QStringList{ToQString(font.faceName)} + result.families());
    // A cell height (positive) includes the internal leading, about a fifth of it.
    const int pixels = pixelHeight < 0 ? -pixelHeight : pixelHeight * 4 / 5;
    if (pixels > 0) result.setPixelSize(pixels);
    result.setBold(font.weight >= FW_BOLD);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    return result;
}

Qt::PenStyle PenStyleOf(int style) {
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

}  // namespace

QtPainter::QtPainter(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

QtPainter::~QtPainter() = default;

void QtPainter::DeviceFillPolygons(std::span<const std::vector<Point>> polygons, COLORREF color) {
    // All polygons share one path, so the odd-even rule works across them: a square inside another
    // leaves a hole.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);  // ALTERNATE, GDI's default fill mode
    for (const auto& polygon : polygons) {
        QPolygon points;
        for (Point p : polygon) points << QPoint(p.x, p.y);
        path.addPolygon(points);
        path.closeSubpath();
    }
    painter_.fillPath(path, ToQColor(color));
}

void QtPainter::DeviceFillRect(const Rect& rect, COLORREF color) {
    painter_.fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(color));
}

void QtPainter::DevicePolyline(std::span<const Point> points, const Pen& pen, int pixelWidth) {
    // Flat caps end the line at its last point instead of extending it by half the pen width.
    QPen qpen(ToQColor(pen.color), pixelWidth, PenStyleOf(pen.style), Qt::FlatCap, Qt::MiterJoin);
    painter_.save();
    painter_.setPen(qpen);
    painter_.setBrush(Qt::NoBrush);
    QPolygon polyline;
    for (Point p : points) polyline << QPoint(p.x, p.y);
    painter_.drawPolyline(polyline);
    painter_.restore();
}

int QtPainter::DeviceTextOut(Point origin, const std::string& text, const Font& font, int pixelHeight, unsigned align,
                             COLORREF color, std::optional<COLORREF> background) {
    const QFont qfont = ToQFont(font, pixelHeight);
    const QFontMetrics metrics(qfont);
    const QString string = ToQString(text);
    const int width = metrics.horizontalAdvance(string);
    int left = origin.x;
    // TA_CENTER includes the TA_RIGHT bit, so it is compared whole and tested first; TA_BASELINE
    // and TA_BOTTOM below overlap the same way. With x 100 and a 50-pixel text, centring starts at
    // 75 and right alignment at 50.
    if ((align & TA_CENTER) == TA_CENTER) {
        left -= width / 2;
    } else if (align & TA_RIGHT) {
        left -= width;
    }
    int top = origin.y;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top -= metrics.ascent();
    } else if (align & TA_BOTTOM) {
        top -= metrics.height();
    }
    if (background) painter_.fillRect(QRect(left, top, width, metrics.height()), ToQColor(*background));
    painter_.save();
    painter_.setFont(qfont);
    painter_.setPen(ToQColor(color));
    // drawText takes the baseline, so the ascent is added back to the top; with TA_BASELINE this
    // lands on origin.y again.
    painter_.drawText(QPoint(left, top + metrics.ascent()), string);
    painter_.restore();
    return width;
}

void QtPainter::DeviceDrawText(const Rect& rect, const std::string& text, const Font& font, int pixelHeight,
                               unsigned format, COLORREF color, std::optional<COLORREF> background) {
    const QFont qfont = ToQFont(font, pixelHeight);
    int flags = (format & DT_SINGLELINE) ? Qt::TextSingleLine : Qt::TextWordWrap;
    flags |= (format & DT_CENTER) ? Qt::AlignHCenter : (format & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    // Vertical centring and bottom alignment apply to single lines only, as with DrawText.
    if (format & DT_SINGLELINE) {
        flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : (format & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    const QRect area(rect.left, rect.top, rect.Width(), rect.Height());
    painter_.save();
    painter_.setFont(qfont);
    if (background) {
        // Only the area the text occupies is filled, not all of rect. boundingRect measures with
        // the painter's current font, so setFont must come first.
        const QRect used = painter_.boundingRect(area, flags, ToQString(text));
        painter_.fillRect(used, ToQColor(*background));
    }
    painter_.setPen(ToQColor(color));
    painter_.drawText(area, flags, ToQString(text));
    painter_.restore();
}

void QtPainter::DeviceSetClip(const std::optional<Rect>& clip) {
    if (clip) {
        // Replaces the previous clip rather than intersecting with it.
        painter_.setClipRect(QRect(clip->left, clip->top, clip->Width(), clip->Height()));
    } else {
        painter_.setClipping(false);
    }
}

}  // namespace platform::gui
