/*
 * Draws into an image in memory, filled with the background, through a QPainter opened on it at
 * construction, and reads pixels back or saves them as PNG.
 */
#include "platform/gui/qt/ImagePainter.h"

namespace platform::gui {

namespace detail {

ImageDevice::ImageDevice(int width, int height, COLORREF background) : image(width, height, QImage::Format_RGB32) {
    image.fill(QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    painter.begin(&image);
}

}  // namespace detail

ImagePainter::ImagePainter(int width, int height, COLORREF background)
    : detail::ImageDevice(width, height, background), QtPainter(painter) {}

ImagePainter::~ImagePainter() = default;

COLORREF ImagePainter::Pixel(int x, int y) {
    // Outside the image the answer is black, the same as for a black pixel inside it.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return RGB(0, 0, 0);
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

QImage ImagePainter::Image() { return image.copy(); }

bool ImagePainter::SavePng(const std::string& path) { return image.save(QString::fromStdString(path), "PNG"); }

}  // namespace platform::gui
