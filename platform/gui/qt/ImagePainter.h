// A Painter on an image of its own, for tests and screenshots: pixels can be read back.
#pragma once

#include "platform/gui/qt/QtPainter.h"

#include <QImage>
#include <QPainter>
#include <string>

namespace platform::gui {

namespace detail {
// Built before the QtPainter base, which draws through it.
struct ImageDevice {
    ImageDevice(int width, int height, COLORREF background);
    QImage image;
    QPainter painter;
};
}  // namespace detail

class ImagePainter final : private detail::ImageDevice, public QtPainter {
public:
    // An image of width x height pixels filled with `background`. Text needs a
    // QGuiApplication (fonts).
    ImagePainter(int width, int height, COLORREF background = RGB(255, 255, 255));
    ~ImagePainter() override;

    // The pixel as drawn so far.
    COLORREF Pixel(int x, int y);
    // A copy of the image as drawn so far.
    QImage Image();
    bool SavePng(const std::string& path);
};

}  // namespace platform::gui
