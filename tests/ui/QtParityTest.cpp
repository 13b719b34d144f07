// The same script in the Qt window (offscreen) and headless: the same boxes in the same
// order, the same answers, files and exit code.
#include "app/CommandTable.h"
#include "app/SetupSubsystems.h"
#include "engine/SetupApp.h"
#include "platform/gui/Backend.h"
#include "platform/gui/headless/HeadlessBackend.h"
#include "platform/gui/qt/QtBackend.h"
#include "platform/kernel/Machine.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* kParityScript =
    "title \"Parity Setup\"\n"
    "set DST \"C:\\PARITY\"\n"
    "logfile \"C:\\parity.log\" \"wt\"\n"
    "eval SUM 40 2 +\n"
    "mkdir \"sub\"\n"
    "message 36 \"Install %SUM%?\" \"Question\"\n"
    "log \"answer %DIALOGSTATUS%\"\n"
    "message \"Done\"\n"
    "goto nowhere\n";

// Both modes fill this in the same form, with one "title: text" entry in boxes for each box, so
// two runs can be compared field by field.
struct RunResult {
    int exitCode = -1;
    std::vector<std::string> boxes;
    std::string log;
    bool madeDirectory = false;
};

// Binary mode keeps the \r\n of the log as written. A file that cannot be opened gives an empty
// string.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The newline that ends the text adds no empty entry: "a\nb\n" gives two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class QtParityTest : public ::testing::Test {
protected:
    // Builds a fresh machine and media directory, runs the script with the chosen backend, and
    // reads the results before the directory is removed.
    RunResult Run(bool qt) {
        // The process id and the mode keep parallel test processes and the two runs of one test
        // apart.
        const auto root = std::filesystem::temp_directory_path() /
                          ("qt-parity-" + std::to_string(::getpid()) + (qt ? "-qt" : "-headless"));
        // A log or directory left by an earlier process with the same id would otherwise pass for
        // a result of this run.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "media");
        std::ofstream(root / "media" / "setup.dat") << kParityScript;
        platform::kernel::MachineOptions options;
        options.directory = root / "machine";
        options.mounts['D'] = root / "media";
        platform::kernel::Machine::Open(options);

        int argc = 1;
        // Declared before the backend so that they outlive it: a QApplication refers to argc and
        // argv for as long as it exists.
        char name[] = "ui_qt_tests";
        char* argv[] = {name, nullptr};
        std::unique_ptr<platform::gui::Backend> backend =
            qt ? platform::gui::CreateQtBackend(argc, argv) : platform::gui::CreateHeadlessBackend();
        platform::gui::InstallBackend(backend.get());

        RunResult result;
        app::SetupSubsystems subsystems;
        engine::SetupApp application({}, app::CommandTable(), subsystems);
        QTimer answerer;
        if (qt) {
            // Answers every box with its default button, as the headless backend does.
            QObject::connect(&answerer, &QTimer::timeout, [&] {
                // The cast gives null when there is no modal window or it is not a message box;
                // the next tick, 5 ms later, looks again.
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible()) return;
                // The main window is examined once, while the first box is open, since it may be
                // gone when Run returns.
                if (result.boxes.empty()) {
                    for (QWidget* window : QApplication::topLevelWidgets()) {
                        if (window != box && window->isVisible()) {
                            mainTitle_ = window->windowTitle().toStdString();
                            mainMaximized_ = window->isMaximized();
                        }
                    }
                }
                // The text is taken before the click, which closes the box.
                result.boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
                box->defaultButton()->click();
            });
            answerer.start(5);
        } else {
            ::testing::internal::CaptureStderr();
        }
        result.exitCode = application.Run();
        answerer.stop();
        // The headless backend writes each box as a line on stderr, already in the "title: text"
        // form built above for Qt.
        if (!qt) result.boxes = Lines(::testing::internal::GetCapturedStderr());

        result.log = ReadAll(root / "machine" / "drive_c" / "parity.log");
        result.madeDirectory = std::filesystem::is_directory(root / "machine" / "drive_c" / "PARITY" / "sub");
        // The backend is uninstalled before the local pointer that owns it is destroyed.
        platform::gui::InstallBackend(nullptr);
        std::filesystem::remove_all(root);
        return result;
    }

    // Set by the Qt run only, and kept out of RunResult because they have no headless counterpart
    // to compare with.
    std::string mainTitle_;
    bool mainMaximized_ = false;
};

// The headless run is held to literal values first and the Qt run then to the headless one, so an
// error shared by both modes is still noticed.
TEST_F(QtParityTest, SameScriptSameResults) {
    const RunResult headless = Run(false);
    const RunResult qt = Run(true);

    EXPECT_EQ(headless.exitCode, 1);
    EXPECT_EQ(headless.boxes, (std::vector<std::string>{"Question: Install 42?", "SETUP: Done",
                                                        "Fatal Error: D:\\setup.dat(9) : Label not found: nowhere"}));
    EXPECT_EQ(headless.log, "answer 6\r\n");
    EXPECT_TRUE(headless.madeDirectory);

    EXPECT_EQ(qt.exitCode, headless.exitCode);
    EXPECT_EQ(qt.boxes, headless.boxes);
    EXPECT_EQ(qt.log, headless.log);
    EXPECT_EQ(qt.madeDirectory, headless.madeDirectory);
    EXPECT_EQ(mainTitle_, "Parity Setup");
    EXPECT_TRUE(mainMaximized_);
}

}  // namespace
