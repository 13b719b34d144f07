// A copy run in the Qt window on the offscreen platform: the media (D:), a second disk (A:)
// and the machine in a temporary directory, the engine in this process, a watcher that looks
// at the windows between the run's slices, and message boxes answered as a user answers them.
#pragma once

#include "SlowFile.h"

#include <gtest/gtest.h>
#include <QString>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace engine {
class SetupApp;
}

namespace platform::gui {
class Window;
}

namespace install {
class CopyFilesDialog;
}

namespace install::test {

// What the Copy Files dialog shows at one moment.
struct CopyDialogView {
    bool visible = false;
    std::string from;
    std::string to;
    bool barVisible = false;
    std::uint32_t barPosition = 0;
};

// A message box as the user met it.
struct SeenBox {
    std::string text;  // "caption: text"
    // The captions of the dialogs on screen while it was open.
    std::vector<std::string> dialogsBehind;
};

class QtCopyRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a "logfile" line, the lines and "exit" in the Qt window; watch is called every
    // millisecond or so while the message loop runs. Gives the exit code.
    int Run(const std::vector<std::string>& lines, const std::function<void()>& watch);

    std::filesystem::path Media(const std::string& relative) const { return root_ / "media" / relative; }
    void Media(const std::string& relative, const std::string& content) const;
    std::filesystem::path Disk2(const std::string& relative) const { return root_ / "disk2" / relative; }
    void Disk2(const std::string& relative, const std::string& content) const;
    std::filesystem::path C(const std::string& relative) const { return root_ / "machine" / "drive_c" / relative; }
    // A file on the media that the run cannot finish copying before the test releases it:
    // each read waits for the pause (SlowFile). Tests that make one skip where
    // SlowFile::Unavailable() says why there is none.
    SlowFile& Slow(const std::string& relative, std::uint64_t size, std::chrono::milliseconds pause);
    // The lines of the run's log file.
    std::vector<std::string> LogLines() const;

    // The Copy Files dialog of the run in progress, shown or not; none outside a run.
    install::CopyFilesDialog* CopyDialog() const;
    static CopyDialogView ViewOf(install::CopyFilesDialog& dialog);
    // The captions of the visible top-level windows other than the main window and boxes.
    std::vector<std::string> VisibleDialogs() const;
    // The visible window with this caption; none when there is none.
    static QWidget* VisibleWindow(const QString& caption);
    // The widget of a control of a dialog's window.
    static QWidget* ControlWidget(QWidget& dialogWindow, int id);

    // Floppy images for drive A: instead of the second disk's directory (a disk changer
    // when there are several).
    std::vector<std::filesystem::path> driveAImages_;

    engine::SetupApp* app_ = nullptr;
    // Button texts ("Yes", "No") for the next boxes, in order; the default button after them.
    std::vector<QString> answers_;
    std::vector<SeenBox> boxes_;
    // The dialogs still on screen when the run had ended, before the application went.
    std::vector<std::string> dialogsAfterRun_;

private:
    void AnswerBox();
    // The last resort against a run that waits for ever: the test fails instead of hanging.
    void GiveUp();

    std::filesystem::path root_;
    std::vector<std::unique_ptr<SlowFile>> slowFiles_;
};

}  // namespace install::test
