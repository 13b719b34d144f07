// The Source Disk dialog in the Qt window: where it opens, what it shows, and the run going
// on from the directory the user types.
#include "QtCopyRun.h"
#include "tests/support/FatImageBuilder.h"
#include "tests/support/HostFile.h"

#include "install/CopyFilesDialog.h"
#include "platform/gui/Interrupt.h"
#include "platform/gui/MessageBox.h"
#include "resources/ResourceIds.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <fstream>
#include <tuple>

namespace install::test {
namespace {

namespace fs = std::filesystem;
namespace gui = platform::gui;
using test_support::ReadHostFile;

std::string Text(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
    return "(no text control)";
}

// The middle of a window with its frame; none for no window.
QPointF Centre(const QWidget* window) {
    return window != nullptr ? QRectF(window->frameGeometry()).center() : QPointF();
}

// What the user sees when the dialog opens.
struct SourceDiskView {
    QPointF centre;
    QPointF copyDialogCentre;
    QPointF screenCentre;
    std::vector<std::string> dialogs;
    std::string title;
    std::string file;
    std::string source;
};

class QtSourceDiskDialog : public QtCopyRun {};

// The run starts in a slow file, held until released, so that the user can move the Copy Files dialog away from the
// middle of the screen before the missing file is reached: centred on the screen would then
// not pass for centred on that dialog.
TEST_F(QtSourceDiskDialog, OpensOverTheCopyDialogAndTheRunGoesOnFromTheTypedDirectory) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::uint64_t kFileSize = 1024 * 1024;
    SlowFile& slow = Slow("first.bin", kFileSize, std::chrono::minutes(1));
    Disk2("two.txt", "two");
    Media("instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n");
    QPoint moveTo;
    bool moved = false;
    std::vector<SourceDiskView> views;
    const int exitCode = Run(
        {"set SRC 'D:\\'", "copy 'first.bin' 'C:\\App\\'", "copy 'two.txt' 'C:\\App\\'", "docopies", "log 'SRC %SRC%'"},
        [&] {
            QWidget* copyDialog = VisibleWindow("Copy Files");
            if (!moved) {
                if (copyDialog == nullptr) return;
                moveTo = copyDialog->pos() / 2;
                copyDialog->move(moveTo);
                moved = true;
                return;
            }
            install::CopyFilesDialog* running = CopyDialog();
            if (copyDialog != nullptr && copyDialog->pos() == moveTo && running != nullptr &&
                ViewOf(*running).from == "D:\\first.bin")
                slow.Release();
            QWidget* sourceDisk = VisibleWindow("Source Disk");
            if (sourceDisk == nullptr) return;
            views.push_back({Centre(sourceDisk), Centre(copyDialog),
                             QRectF(QGuiApplication::primaryScreen()->geometry()).center(), VisibleDialogs(),
                             Text(ControlWidget(*sourceDisk, resources::IDC_DISK_TITLE)),
                             Text(ControlWidget(*sourceDisk, resources::IDC_FILE_NAME)),
                             Text(ControlWidget(*sourceDisk, resources::IDC_SOURCE_PATH))});
            if (views.size() > 1) {
                // Asked again: the typed directory was not taken. Cancel, so the test ends.
                answers_ = {"Yes"};
                QTest::mouseClick(ControlWidget(*sourceDisk, gui::IDCANCEL), Qt::LeftButton);
                return;
            }
            auto* edit = qobject_cast<QLineEdit*>(ControlWidget(*sourceDisk, resources::IDC_SOURCE_PATH));
            if (edit == nullptr) return;
            edit->selectAll();
            QTest::keyClicks(edit, "A:\\");
            QTest::mouseClick(ControlWidget(*sourceDisk, gui::IDOK), Qt::LeftButton);
        });
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(views.size(), 1u);
    const SourceDiskView& view = views[0];
    EXPECT_GT((view.copyDialogCentre - view.screenCentre).manhattanLength(), 50) << "the Copy Files dialog was moved";
    // A few pixels for the window frame, which Qt knows only once a window is shown.
    EXPECT_LE(std::abs(view.centre.x() - view.copyDialogCentre.x()), 3.0);
    EXPECT_LE(std::abs(view.centre.y() - view.copyDialogCentre.y()), 3.0);
    EXPECT_EQ(view.dialogs, (std::vector<std::string>{"Copy Files", "Source Disk"}));
    EXPECT_EQ(view.title, "Installation Disk 2");
    EXPECT_EQ(view.file, "TWO.TXT");
    EXPECT_EQ(view.source, "D:\\");

    EXPECT_EQ(ReadHostFile(C("App/two.txt")), "two");
    EXPECT_TRUE(ReadHostFile(C("App/first.bin")) == SlowFile::Content(kFileSize));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Copied D:\\first.bin to C:\\App\\first.bin (" + std::to_string(kFileSize) + " bytes)",
                              "Copied A:\\two.txt to C:\\App\\two.txt (3 bytes)",
                              "SRC A:\\",
                          }));
}

// A drive with two floppy images: "&Next disk" puts the second in and says so on the line
// below the button; the caption stays the dialog's.
TEST_F(QtSourceDiskDialog, NextDiskReportsOnItsOwnLine) {
    std::vector<fs::path> images;
    for (const auto& [label, file, content] : {std::tuple{"ONE", "OTHER.TXT", "other"}, {"TWO", "TWO.TXT", "two"}}) {
        test_support::FatImageBuilder builder;
        builder.SetRootLabel(label);
        builder.AddFile(0, file, content);
        images.push_back(Media(std::string(label) + ".img"));
        std::ofstream(images.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(builder.Bytes().data()),
                   static_cast<std::streamsize>(builder.Bytes().size()));
    }
    driveAImages_ = images;
    std::string caption;
    std::string status;
    bool pressed = false;
    const int exitCode = Run({"set SRC 'A:\\'", "copy 'two.txt' 'C:\\App\\'", "docopies"}, [&] {
        QWidget* sourceDisk = VisibleWindow("Source Disk");
        if (sourceDisk == nullptr || pressed) return;
        pressed = true;
        QTest::mouseClick(ControlWidget(*sourceDisk, resources::IDC_NEXT_DISK), Qt::LeftButton);
        caption = sourceDisk->windowTitle().toStdString();
        status = Text(ControlWidget(*sourceDisk, resources::IDC_CHANGER_STATUS));
        QTest::mouseClick(ControlWidget(*sourceDisk, gui::IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(caption, "Source Disk");
    EXPECT_EQ(status, "Drive A: now holds TWO.img (2 of 2).");
    EXPECT_EQ(ReadHostFile(C("App/two.txt")), "two");
}

// A signal (here its request, as the handler makes it) while the dialog waits: the run ends
// with 1, and the dialogs go at the end of the run, while the copy list they report to is
// still there, not later with the application.
TEST_F(QtSourceDiskDialog, InterruptWhileOpenEndsTheRunWithItsWindows) {
    Media("one.txt", "one");
    Media("instinfo.ini", "[disks]\ntwo.txt=Installation Disk 2\n");
    bool interrupted = false;
    const int exitCode =
        Run({"set SRC 'D:\\'", "copy 'one.txt' 'C:\\App\\'", "copy 'two.txt' 'C:\\App\\'", "docopies"}, [&] {
            if (interrupted || VisibleWindow("Source Disk") == nullptr) return;
            interrupted = true;
            gui::RequestInterrupt(1);
        });
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(dialogsAfterRun_, std::vector<std::string>{});
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Copied D:\\one.txt to C:\\App\\one.txt (3 bytes)"});
}

}  // namespace
}  // namespace install::test
