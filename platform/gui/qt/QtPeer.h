// The Qt side of a window: every peer of the Qt backend is a widget, and every widget of a
// window knows its window object.
#pragma once

#include "platform/gui/Backend.h"

#include <QFont>
#include <QString>
#include <string>

class QWidget;

namespace platform::gui {

class QtPeer : public WindowPeer {
public:
    // The top-level widget of the window; none once the window is destroyed.
    virtual QWidget* Widget() const = 0;
};

// The widget of a window of the Qt backend (none: no window, or not a Qt one).
QWidget* WidgetOf(const Window* window);
// The window object that a widget, or the nearest of its parents within its top-level
// widget, belongs to.
Window* WindowOfWidget(const QWidget* widget);
// Marks a widget as the top-level widget of a window, for WindowOfWidget.
void AttachWindow(QWidget& widget, Window* window);

// The focused button or check box of the window shows its focus mark at all times, as with
// Win32: Qt's styles draw it only after keyboard navigation (Qt::WA_KeyboardFocusChange), and
// Qt clears that mark of the window at every other change of the focus.
void ShowFocusMarks(QWidget& window);

// The engine's texts are Windows-1252 bytes; characters the code page lacks become "?".
QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

// The font of dialogs and their controls: an 8-point sans serif close to "MS Sans Serif".
QFont DialogFont(int pointSize = 8);

}  // namespace platform::gui
