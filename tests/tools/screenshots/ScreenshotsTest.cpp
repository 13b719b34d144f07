// The screenshots tool: every image is written, and the dialogs show what the engine fills
// in, not empty templates.
#include "tests/support/ProgramPaths.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A place in a dialog in its template's dialog units, scaled to the image, which shows the
// dialog's client area (width x height dialog units).
struct Area {
    int left, top, right, bottom;
    int width, height;
};

class ScreenshotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("screenshots-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    int Run(const std::string& arguments) {
        const std::string command = "\"" + test_support::ScreenshotsPath() + "\" " + arguments + " >\"" +
                                    (root_ / "out.txt").string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QImage Image(const std::string& name) const {
        return QImage(QString::fromStdString((root_ / "shots" / name).string()));
    }

    // How many pixels of the area are dark, as text and edges are; the backgrounds of the
    // dialog and of its group boxes are light.
    static int Dark(const QImage& image, const Area& area) {
        const int left = area.left * image.width() / area.width;
        const int right = area.right * image.width() / area.width;
        const int top = area.top * image.height() / area.height;
        const int bottom = area.bottom * image.height() / area.height;
        int dark = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
        }
        return dark;
    }

    fs::path root_;
};

TEST_F(ScreenshotsTest, WritesTheMainWindowAndEveryTemplateFilled) {
    ASSERT_EQ(Run("\"" + (root_ / "shots").string() + "\""), 0);
    for (const char* name :
         {"main-window.png", "WELCOME.png", "INSTALL_COMPLETE.png", "CONFIRM_DEST.png", "MINI_INSTALL_OPTIONS.png",
          "RETAIL_INSTALL_OPTIONS.png", "PELIMAR_MAIL_DIR.png", "108.png", "109.png", "142.png"}) {
        EXPECT_FALSE(Image(name).isNull()) << name;
    }
    // The client area of a 1024 x 768 window.
    const QSize mainWindow = Image("main-window.png").size();
    EXPECT_TRUE(mainWindow.width() > 1000 && mainWindow.width() <= 1024) << mainWindow.width();
    EXPECT_TRUE(mainWindow.height() > 700 && mainWindow.height() <= 768) << mainWindow.height();

    // The size label of the first component (an empty template label: only filling writes it).
    const QImage options = Image("MINI_INSTALL_OPTIONS.png");
    EXPECT_GT(Dark(options, Area{167, 44, 212, 54, 238, 166}), 10);
    // The thermometer's class is registered: it paints its bar and percentage.
    const QImage copy = Image("108.png");
    EXPECT_GT(Dark(copy, Area{7, 40, 202, 53, 207, 86}), 100);
    // The From line: empty in the template.
    EXPECT_GT(Dark(copy, Area{38, 7, 201, 15, 207, 86}), 10);
}

TEST_F(ScreenshotsTest, ComponentsComeFromTheMedia) {
    // Only the MINI edition has components: the RETAIL options dialog stays empty, and the
    // copy run still copies a file of MINI after that dialog.
    fs::create_directories(root_ / "media");
    std::ofstream(root_ / "media" / "setup.dat") << "exit\n";
    std::ofstream(root_ / "media" / "instinfo.ini")
        << "[MINI.opts]\nA=Some,1,yes\n[A.files]\na.txt=file,%DST%\\a.txt\n";
    const int exitCode = Run("\"" + (root_ / "shots").string() + "\" --media=\"" + (root_ / "media").string() + "\"");
    // The text dialogs find no labels in this script: reported, exit code 1.
    EXPECT_EQ(exitCode, 1);
    const Area firstSize{167, 44, 212, 54, 238, 202};
    EXPECT_GT(Dark(Image("MINI_INSTALL_OPTIONS.png"), Area{167, 44, 212, 54, 238, 166}), 10);
    EXPECT_EQ(Dark(Image("RETAIL_INSTALL_OPTIONS.png"), firstSize), 0);
    EXPECT_GT(Dark(Image("108.png"), Area{38, 7, 201, 15, 207, 86}), 10);
}

TEST_F(ScreenshotsTest, RefusesWrongCommandLines) {
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("a b"), 2);
    EXPECT_EQ(Run("a --nosuch"), 2);
    EXPECT_EQ(Run("\"" + root_.string() + "/shots\" --media=\"" + root_.string() + "\""), 2);  // no setup.dat
    EXPECT_EQ(Run("--help"), 0);
}

}  // namespace
