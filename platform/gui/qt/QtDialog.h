// Dialogs on Qt: a top-level widget with a fixed client area whose keys (Enter, Esc, Tab,
// arrows, F1, mnemonics) and close box go to the framework's Dialog.
#pragma once

#include "platform/gui/qt/QtTopLevelPeer.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>

namespace platform::gui {

class Dialog;

class QtDialogWidget final : public QWidget {
public:
    QtDialogWidget(Dialog& dialog, QWidget* owner);
    void SetDialog(Dialog* dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;
    // The dialog's controls: their Alt keys go to the dialog first.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Dialog* dialog_;
};

class QtDialogPeer final : public QtTopLevelPeer {
public:
    QtDialogPeer(Dialog& dialog, const std::string& caption, const Rect& client, Window* owner);
    ~QtDialogPeer() override;

    void Attach(Window& window) override;
    void Show(int showCommand) override;
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void Activate() override;
    Point ClientOrigin() const override;
    Rect ClientRect() const override;
    void Move(const Rect& rect) override;
    void Destroy() override;
    QWidget* Widget() const override { return widget_; }

private:
    QPointer<QtDialogWidget> widget_;
};

}  // namespace platform::gui
