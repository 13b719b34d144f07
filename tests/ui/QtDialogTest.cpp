// Script dialogs as a user meets them in the Qt window (offscreen platform): every template
// opens; typing, Enter, Esc, F1 and mouse clicks act as in the original dialogs.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "engine/SetupApp.h"
#include "engine/VariableTable.h"
#include "platform/gui/Backend.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/ImagePainter.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/gui/qt/QtPeer.h"
#include "platform/kernel/Machine.h"
#include "resources/ResourceIds.h"
#include "ui/ConfirmDestination.h"
#include "ui/DestinationDirectories.h"
#include "ui/MetafilePicture.h"
#include "ui/QuickInput.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace ui {
namespace {

namespace gui = platform::gui;
using engine::Variables;

class QtDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("qt-dialog-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "media");
        std::ofstream(root_ / "media" / "setup.dat") << "exit\n";
        platform::kernel::MachineOptions options;
        options.directory = root_ / "machine";
        options.mounts['D'] = root_ / "media";
        platform::kernel::Machine::Open(options);
        static int argc = 1;
        static char name[] = "ui_qt_tests";
        static char* argv[] = {name, nullptr};
        backend_ = gui::CreateQtBackend(argc, argv);
        gui::InstallBackend(backend_.get());
        app_ = std::make_unique<engine::SetupApp>(std::vector<std::string>{}, app::CommandTable(), subsystems_);
        app_->InitInstance();
        // Answers the boxes that the dialogs open: the button whose text is queued, else the default.
        QObject::connect(&boxAnswerer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            boxes_.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
            QAbstractButton* button = box->defaultButton();
            if (!answers_.empty()) {
                for (QAbstractButton* candidate : box->buttons()) {
                    if (candidate->text().remove('&') == answers_.front()) button = candidate;
                }
                answers_.erase(answers_.begin());
            }
            button->click();
        });
        boxAnswerer_.start(5);
    }

    void TearDown() override {
        boxAnswerer_.stop();
        while (gui::Window* dialog = app_->currentDialog) {
            if (!dialog->IsWindow()) break;
            dialog->DestroyWindow();
        }
        app_.reset();
        gui::InstallBackend(nullptr);
        backend_.reset();
        std::filesystem::remove_all(root_);
    }

    template <typename T = InstallDialog>
    T* Open(const std::string& templateName, int helpContext = 0) {
        auto* dialog = new T;
        dialog->templateName = templateName;
        dialog->helpContext = helpContext;
        dialog->CreateModeless();
        dialog->BeginWait();
        app_->currentDialog = dialog;
        if (QWidget* widget = gui::WidgetOf(dialog); widget && widget->isVisible()) {
            widget->activateWindow();
            EXPECT_TRUE(WaitActive(widget));
        }
        return dialog;
    }

    QuickInput* OpenMailDir(int helpContext = 0) {
        Variables().SetVar("MAILDIR", "C:\\MAIL");
        Variables().SetVar("DIALOGSTATUS", "unset");
        QuickInput* dialog = Open<QuickInput>("PELIMAR_MAIL_DIR", helpContext);
        dialog->variableName = "MAILDIR";
        dialog->InitControls();
        gui::SetFocus(dialog->GetDlgItem(130));
        return dialog;
    }

    // The options dialog of four components (the first one required) over C:\APPS.
    DestinationDirectories* OpenOptions() {
        std::ofstream(root_ / "media" / "instinfo.ini")
            << "[MINI.opts]\nCORE=Core,0,yes\nTOOLS=Tools,1,yes\nGUIDE=Guide,1,yes\nSAMPLES=Samples,1,no\n";
        Variables().SetVar("VOL_NAME", "MINI");
        Variables().SetVar("DST", "C:\\APPS");
        return Open<DestinationDirectories>("MINI_INSTALL_OPTIONS");
    }

    // A key pressed on the control that has the focus, as a user presses it.
    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr) << "a key with no control focused goes nowhere";
        QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    }

    // Qt's activation comes as an event; a dialog over another counts as active (its owner
    // shares the activation) before it has the keys, so the test waits for the active window.
    static bool WaitActive(QWidget* window) {
        return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
    }

    static QWidget* Control(gui::Window* dialog, int id) { return gui::WidgetOf(dialog->GetDlgItem(id)); }
    // A click on a check box's square (a click beyond its text misses it) or a button.
    static void Click(QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(4, control->height() / 2));
    }

    static QLineEdit* Edit(gui::Window* dialog) {
        return qobject_cast<QLineEdit*>(gui::WidgetOf(dialog->GetDlgItem(130)));
    }

    std::filesystem::path root_;
    std::unique_ptr<gui::Backend> backend_;
    app::SetupSubsystems subsystems_;
    std::unique_ptr<engine::SetupApp> app_;
    QTimer boxAnswerer_;
    std::vector<std::string> boxes_;
    std::vector<QString> answers_;
};

TEST_F(QtDialogTest, EveryTemplateOpensAsWidgets) {
    const std::pair<const char*, const char*> templates[] = {{"WELCOME", "Welcome"},
                                                             {"INSTALL_COMPLETE", "Installation Complete"},
                                                             {"CONFIRM_DEST", "Confirm Directory"},
                                                             {"MINI_INSTALL_OPTIONS", "Installation Options"},
                                                             {"RETAIL_INSTALL_OPTIONS", "Dialog"},
                                                             {"PELIMAR_MAIL_DIR", "Pelimar"},
                                                             {"#108", "Copy Files"},
                                                             {"#109", "Source Disk"},
                                                             {"#142", "Warning"}};
    for (const auto& [name, caption] : templates) {
        SCOPED_TRACE(name);
        InstallDialog* dialog = Open(name);
        QWidget* widget = gui::WidgetOf(dialog);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->windowTitle().toStdString(), caption);
        EXPECT_EQ(widget->isVisible(), std::string(name) != "#108");
        for (gui::Window* control : dialog->Children()) EXPECT_NE(gui::WidgetOf(control), nullptr);
        if (gui::Window* help = dialog->GetDlgItem(1000)) {
            EXPECT_FALSE(gui::WidgetOf(help)->isEnabled());
        }
        dialog->DestroyWindow();
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(QtDialogTest, TypingAndEnterStoreTheVariable) {
    QuickInput* dialog = OpenMailDir();
    QLineEdit* edit = Edit(dialog);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text().toStdString(), "C:\\MAIL");
    edit->selectAll();
    QTest::keyClicks(edit, "D:\\POST");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "D:\\POST");
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_EQ(app_->currentDialog, nullptr);
}

TEST_F(QtDialogTest, EscapeAsksAndNoKeepsTheDialog) {
    QuickInput* dialog = OpenMailDir();
    QLineEdit* edit = Edit(dialog);
    QTest::keyClicks(edit, "X");
    answers_ = {"No"};
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Cancel: Do you want to cancel setup?"});
    ASSERT_EQ(app_->currentDialog, dialog);
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "unset");
    EXPECT_FALSE(app_->exitRequested);

    answers_ = {"Yes"};
    QTest::mouseClick(gui::WidgetOf(dialog->GetDlgItem(gui::IDCANCEL)), Qt::LeftButton);
    EXPECT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "2");
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "C:\\MAIL");
    EXPECT_TRUE(app_->exitRequested);
}

TEST_F(QtDialogTest, F1WithoutContextSaysSo) {
    QuickInput* dialog = OpenMailDir();
    QTest::keyClick(Edit(dialog), Qt::Key_F1);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Message: No help is available for this dialog."});
    EXPECT_EQ(app_->currentDialog, dialog);
}

// Clicking Help moves the focus onto the button; once the help is shown it is back in the edit.
TEST_F(QtDialogTest, FocusReturnsToTheEditAfterHelp) {
    QuickInput* dialog = OpenMailDir(5);
    QLineEdit* edit = Edit(dialog);
    ASSERT_TRUE(edit->hasFocus());
    auto* help = qobject_cast<QPushButton*>(gui::WidgetOf(dialog->GetDlgItem(1000)));
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isEnabled());
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(gui::GetFocus(), dialog->GetDlgItem(130));
}

// The dialog opens with the focus on its first tab stop, the edit's text selected; Tab walks
// the tab stops in template order (the required component is disabled, Help has no topic),
// the arrows move inside a group, and "&" letters act with Alt, or alone off an edit.
TEST_F(QtDialogTest, OptionsDialogKeyboardFollowsTheTemplate) {
    DestinationDirectories* dialog = OpenOptions();
    QLineEdit* edit = qobject_cast<QLineEdit*>(Control(dialog, resources::IDC_DIRECTORY));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText().toStdString(), "C:\\APPS");

    const int order[] = {resources::IDC_OPTION2, resources::IDC_OPTION3,  resources::IDC_OPTION4, gui::IDOK,
                         gui::IDCANCEL,          resources::IDC_DIRECTORY};
    for (int id : order) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Control(dialog, id)) << "Tab to " << id;
    }
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Control(dialog, gui::IDCANCEL));

    // OK, Cancel and Help form one group; each box is a group of its own with its size.
    const std::pair<int, int> arrows[] = {{Qt::Key_Right, gui::IDOK},
                                          {Qt::Key_Down, gui::IDCANCEL},
                                          {Qt::Key_Left, gui::IDOK},
                                          {Qt::Key_Up, gui::IDCANCEL}};
    for (const auto& [key, id] : arrows) {
        Key(key);
        EXPECT_EQ(QApplication::focusWidget(), Control(dialog, id)) << "arrow " << key;
    }
    Click(Control(dialog, resources::IDC_OPTION3));
    EXPECT_EQ(dialog->IsDlgButtonChecked(resources::IDC_OPTION3), gui::BST_UNCHECKED);
    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), Control(dialog, resources::IDC_OPTION3));

    // The label's "&d" gives the focus to the edit after it; a letter there is typed.
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText().toStdString(), "C:\\APPS");
    Key(Qt::Key_End);
    Key(Qt::Key_C);
    EXPECT_EQ(dialog->GetDlgItemText(resources::IDC_DIRECTORY), "C:\\APPSc");
    EXPECT_TRUE(boxes_.empty());
    // Alone off the edit, "c" is Cancel's letter: the cancel question, then the same dialog.
    Key(Qt::Key_Tab);
    answers_ = {"No"};
    Key(Qt::Key_C);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Cancel: Do you want to cancel setup?"});
    EXPECT_EQ(app_->currentDialog, dialog);
    ASSERT_TRUE(WaitActive(gui::WidgetOf(dialog)));
    EXPECT_EQ(QApplication::focusWidget(), Control(dialog, resources::IDC_OPTION2)) << "the focus came back";
    Key(Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "1");
    EXPECT_EQ(app_->currentDialog, nullptr);
}

// The focused button and check box show a focus mark, whether the focus came by program, by
// key or by click: their pictures differ with and without the focus.
TEST_F(QtDialogTest, FocusedButtonsShowTheirMark) {
    DestinationDirectories* dialog = OpenOptions();
    for (int id : {resources::IDC_OPTION2, gui::IDCANCEL}) {
        SCOPED_TRACE(id);
        QWidget* control = Control(dialog, id);
        const QImage without = control->grab().toImage();
        dialog->GotoDlgCtrl(dialog->GetDlgItem(id));
        ASSERT_EQ(QApplication::focusWidget(), control);
        const QImage focused = control->grab().toImage();
        EXPECT_NE(focused, without);
        Key(Qt::Key_Tab);
        EXPECT_EQ(control->grab().toImage(), without);
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(control->grab().toImage(), focused);
    }
    QWidget* box = Control(dialog, resources::IDC_OPTION4);
    const QImage before = box->grab().toImage();
    Click(box);
    Click(box);  // its check state as before
    QTest::mouseMove(Control(dialog, resources::IDC_DIRECTORY));
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_NE(box->grab().toImage(), before) << "focused by a click";
}

// A destination too long for its line shows its beginning and its last directory with "..."
// between, on one line; the control keeps the whole path.
TEST_F(QtDialogTest, ConfirmationShowsALongPathWithAnEllipsisInTheMiddle) {
    const std::string destination =
        "C:\\Program Files\\Morvane\\Networking\\Client Software\\Version Two\\Installed Here";
    Variables().SetVar("DST", destination);
    InstallDialog* dialog = Open<ConfirmDestination>("CONFIRM_DEST");
    auto* label = qobject_cast<QLabel*>(Control(dialog, resources::IDC_DIRECTORY));
    ASSERT_NE(label, nullptr);
    const std::string shown = label->text().toStdString();
    EXPECT_TRUE(shown.starts_with("C:\\Program")) << shown;
    EXPECT_TRUE(shown.ends_with("...\\Installed Here")) << shown;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << shown;
    EXPECT_FALSE(label->wordWrap());
    EXPECT_EQ(dialog->GetDlgItemText(resources::IDC_DIRECTORY), destination);

    dialog->SetDlgItemText(resources::IDC_DIRECTORY, "C:\\MORVANE");
    EXPECT_EQ(label->text().toStdString(), "C:\\MORVANE");
}

// A dialog opened over another blocks it, as a modal dialog disables its owner: the keys go
// to the dialog on top, also after its cancel question, and the one below gets its focus
// back when it is active again.
TEST_F(QtDialogTest, ADialogOverAnotherBlocksItAndTheFocusComesBack) {
    Variables().SetVar("DST", "C:\\APPS");
    InstallDialog* below = Open("CONFIRM_DEST");
    QWidget* belowWindow = gui::WidgetOf(below);
    EXPECT_EQ(QApplication::focusWidget(), Control(below, gui::IDOK));
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Control(below, resources::IDC_BACK));

    QuickInput* above = OpenMailDir();
    QLineEdit* edit = Edit(above);
    EXPECT_FALSE(belowWindow->isEnabled());
    EXPECT_FALSE(below->IsWindowEnabled());
    EXPECT_TRUE(gui::WidgetOf(above)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), edit);

    answers_ = {"No"};
    Key(Qt::Key_Escape);
    EXPECT_EQ(boxes_, std::vector<std::string>{"Cancel: Do you want to cancel setup?"});
    ASSERT_TRUE(WaitActive(gui::WidgetOf(above)));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_FALSE(belowWindow->isEnabled());

    // What the engine does while the main window has the keys: the dialog's control gets them.
    gui::SetFocus(app_->MainWindow());
    gui::SetFocus(above);
    ASSERT_TRUE(WaitActive(gui::WidgetOf(above)));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    edit->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "A:\\");
    Key(Qt::Key_Return);
    EXPECT_EQ(Variables().GetVar("MAILDIR"), "A:\\");
    EXPECT_EQ(app_->currentDialog, below);
    EXPECT_TRUE(belowWindow->isEnabled());
    EXPECT_TRUE(WaitActive(belowWindow));
    EXPECT_EQ(QApplication::focusWidget(), Control(below, resources::IDC_BACK));
    Key(Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(Variables().GetVar("DIALOGSTATUS"), "7");
}

// The picture as the main window shows it: the gradient, and the name in white.
TEST_F(QtDialogTest, PictureOnAnImage) {
    MetafilePicture picture;
    ASSERT_TRUE(picture.LoadFromResource(101));
    gui::ImagePainter painter(512, 384, gui::RGB(255, 0, 255));
    ASSERT_TRUE(picture.Draw(painter, 0, 0, 512, 384));
    EXPECT_EQ(painter.Pixel(500, 0), gui::RGB(0, 0, 64));
    EXPECT_EQ(painter.Pixel(500, 383), gui::RGB(32, 96, 208));
    int white = 0;
    for (int y = 30; y < 90; ++y) {
        for (int x = 20; x < 300; ++x) white += painter.Pixel(x, y) == gui::RGB(255, 255, 255) ? 1 : 0;
    }
    EXPECT_GT(white, 200);
}

}  // namespace
}  // namespace ui
