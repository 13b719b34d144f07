/*
 * Implements title, visibility and frame rectangle for top-level peers through Widget(), giving
 * empty results when there is none.
 */
#include "platform/gui/qt/QtTopLevelPeer.h"

#include <QWidget>

namespace platform::gui {

void QtTopLevelPeer::SetText(const std::string& text) {
    if (QWidget* widget = Widget()) widget->setWindowTitle(ToQString(text));
}

std::string QtTopLevelPeer::Text() const {
    const QWidget* widget = Widget();
    return widget ? FromQString(widget->windowTitle()) : std::string();
}

bool QtTopLevelPeer::IsVisible() const {
    const QWidget* widget = Widget();
    return widget && widget->isVisible();
}

Rect QtTopLevelPeer::WindowRect() const {
    const QWidget* widget = Widget();
    if (!widget) return {};
    const QRect r = widget->frameGeometry();
    // Right and bottom are exclusive, unlike QRect::right(): x 100 and width 400 give 500, not
    // 499.
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

}  // namespace platform::gui
