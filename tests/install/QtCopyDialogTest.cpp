// The Copy Files dialog in the Qt window while a copy run goes on: the names of the file
// being copied, the bar, the docopies options that hide them, and Cancel.
#include "QtCopyRun.h"
#include "tests/support/HostFile.h"

#include "install/CopyFilesDialog.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/QtPeer.h"

#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>

namespace install::test {
namespace {

namespace fs = std::filesystem;
namespace gui = platform::gui;
using test_support::ReadHostFile;

std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> kCopyFilesOnly = {"Copy Files"};

class QtCopyDialog : public QtCopyRun {};

// Two slow files of 8 MiB behind a small file; each is released only once the bar has been
// seen moving within it, so both names and a growing bar are certainly on screen at some time.
// Until then each read waits 20 ms: a slice of the run (a quarter of a megabyte) moves the
// bar, and the next slice waits.
TEST_F(QtCopyDialog, ShowsTheFileBeingCopiedAndAGrowingBar) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::uint64_t kFileSize = 8 * 1024 * 1024;
    constexpr std::chrono::milliseconds kSlowMedium(20);
    Media("readme.txt", std::string(1000, 'r'));
    SlowFile& first = Slow("first.bin", kFileSize, kSlowMedium);
    SlowFile& second = Slow("second.bin", kFileSize, kSlowMedium);
    Media("instinfo.ini", "[files]\nreadme.txt=1000\nfirst.bin=8388608\nsecond.bin=8388608\n");
    struct Sample {
        CopyDialogView view;
        std::vector<std::string> dialogs;
    };
    std::vector<Sample> samples;
    const int exitCode = Run({"copy 'readme.txt' 'C:\\App\\'", "copy 'first.bin' 'C:\\App\\'",
                              "copy 'second.bin' 'C:\\App\\'", "docopies", "message 'Copied'"},
                             [&] {
                                 install::CopyFilesDialog* dialog = CopyDialog();
                                 if (dialog == nullptr) return;
                                 const CopyDialogView view = ViewOf(*dialog);
                                 samples.push_back({view, VisibleDialogs()});
                                 if (view.from == "D:\\first.bin" && view.barPosition > 0) first.Release();
                                 if (view.from == "D:\\second.bin" && view.barPosition > 50) second.Release();
                             });
    EXPECT_EQ(exitCode, 0);

    // The first slow file is half of the expected bytes: its part of the bar ends at 50.
    bool firstMoving = false;
    bool secondMoving = false;
    std::uint32_t previous = 0;
    for (const Sample& sample : samples) {
        const CopyDialogView& view = sample.view;
        SCOPED_TRACE("From: " + view.from + " at " + std::to_string(view.barPosition));
        EXPECT_EQ(sample.dialogs, kCopyFilesOnly);
        EXPECT_TRUE(view.visible);
        EXPECT_TRUE(view.barVisible);
        EXPECT_GE(view.barPosition, previous);
        previous = view.barPosition;
        if (view.from == "D:\\first.bin") {
            EXPECT_EQ(view.to, "C:\\App\\first.bin");
            EXPECT_LE(view.barPosition, 50u);
            firstMoving = firstMoving || (view.barPosition > 0 && view.barPosition < 50);
        } else if (view.from == "D:\\second.bin") {
            EXPECT_EQ(view.to, "C:\\App\\second.bin");
            EXPECT_GE(view.barPosition, 50u);
            EXPECT_LE(view.barPosition, 100u);
            secondMoving = secondMoving || (view.barPosition > 50 && view.barPosition < 100);
        } else if (view.from == "D:\\readme.txt") {
            EXPECT_EQ(view.to, "C:\\App\\readme.txt");
        } else {
            // Before the first slice: nothing copied yet.
            EXPECT_EQ(view.from, "");
            EXPECT_EQ(view.barPosition, 0u);
        }
    }
    EXPECT_TRUE(firstMoving);
    EXPECT_TRUE(secondMoving);

    // The message after docopies finds the dialog gone.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "SETUP: Copied");
    EXPECT_EQ(boxes_[0].dialogsBehind, std::vector<std::string>{});
    EXPECT_EQ(ReadHostFile(C("App/readme.txt")), std::string(1000, 'r'));
    EXPECT_TRUE(ReadHostFile(C("App/first.bin")) == SlowFile::Content(kFileSize)) << "first.bin";
    EXPECT_TRUE(ReadHostFile(C("App/second.bin")) == SlowFile::Content(kFileSize)) << "second.bin";
    EXPECT_EQ(Names(C("App")), (std::vector<std::string>{"first.bin", "readme.txt", "second.bin"}));
}

// Files larger than instinfo.ini says (one four times its given size): the bar grows, never
// passes 100 and shows 100 only when the run is done, with the dialog still on screen.
TEST_F(QtCopyDialog, BarNeverPassesTheEndWhenFilesOutgrowTheirSizes) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::uint64_t kFileSize = 4 * 1024 * 1024;
    SlowFile& slow = Slow("big.bin", kFileSize, std::chrono::milliseconds(5));
    Media("small.txt", std::string(5000, 's'));
    Media("instinfo.ini", "[files]\nbig.bin=1048576\nsmall.txt=1000\n");
    std::vector<CopyDialogView> views;
    const int exitCode = Run({"copy 'big.bin' 'C:\\App\\'", "copy 'small.txt' 'C:\\App\\'", "docopies"}, [&] {
        install::CopyFilesDialog* dialog = CopyDialog();
        if (dialog == nullptr) return;
        views.push_back(ViewOf(*dialog));
        if (views.back().from == "D:\\big.bin" && views.back().barPosition > 0) slow.Release();
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_FALSE(views.empty());
    std::uint32_t highest = 0;
    for (const CopyDialogView& view : views) {
        SCOPED_TRACE(view.from + " at " + std::to_string(view.barPosition));
        EXPECT_LE(view.barPosition, 100u);
        EXPECT_GE(view.barPosition, highest);
        highest = std::max(highest, view.barPosition);
        if (view.barPosition == 100u) {
            EXPECT_EQ(view.from, "D:\\small.txt") << "100 before the last file";
        }
    }
    EXPECT_TRUE(ReadHostFile(C("App/big.bin")) == SlowFile::Content(kFileSize));
}

// A medium that holds its data back (each read of the file waits 600 ms): the run waits for
// it on the disk thread, and the window's loop goes on meanwhile. A run that read on the
// window's thread would hold the loop up for each pause.
TEST_F(QtCopyDialog, LoopGoesOnWhileTheMediumHoldsItsDataBack) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::chrono::milliseconds kSlowMedium(600);
    // Larger than a slice: a small file the host holds in memory is read on the window's thread.
    constexpr std::uint64_t kFileSize = 3 * 256 * 1024;
    SlowFile& slow = Slow("slow.bin", kFileSize, kSlowMedium);
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> lastLook;
    Clock::duration longestGap{};
    const int exitCode = Run({"copy 'slow.bin' 'C:\\App\\'", "docopies"}, [&] {
        // From the start of the copy run: its first step already reads the file.
        if (CopyDialog() == nullptr) return;
        const Clock::time_point now = Clock::now();
        if (lastLook) longestGap = std::max(longestGap, now - *lastLook);
        lastLook = now;
        // Two pauses of the medium have passed during the run.
        if (slow.Reads() >= 2) slow.Release();
    });
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(lastLook.has_value());
    // Half a pause: far above what a loaded machine adds, far below a loop held up by the read.
    EXPECT_LT(longestGap, kSlowMedium / 2);
    EXPECT_GE(slow.Reads(), 2u);
    EXPECT_TRUE(ReadHostFile(C("App/slow.bin")) == SlowFile::Content(kFileSize));
}

struct OptionsCase {
    std::string name;
    std::string command;
    bool dialogShown;
    bool barShown;
};

void PrintTo(const OptionsCase& options, std::ostream* out) { *out << options.command; }

class QtCopyDialogOptions : public QtCopyRun, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(QtCopyDialogOptions, ShowOnlyWhatTheyAsk) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::uint64_t kFileSize = 1024 * 1024;
    SlowFile& slow = Slow("slow.bin", kFileSize, std::chrono::milliseconds(20));
    Media("instinfo.ini", "[files]\nslow.bin=1048576\n");
    std::vector<CopyDialogView> views;
    std::vector<std::vector<std::string>> dialogs;
    int inSlowFile = 0;
    const int exitCode = Run({"copy 'slow.bin' 'C:\\App\\'", GetParam().command}, [&] {
        install::CopyFilesDialog* dialog = CopyDialog();
        if (dialog == nullptr) return;
        views.push_back(ViewOf(*dialog));
        dialogs.push_back(VisibleDialogs());
        // A few looks while the run is certainly copying, then the file may come at once.
        if (views.back().from == "D:\\slow.bin" && ++inSlowFile == 3) slow.Release();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(inSlowFile, 3);
    const std::vector<std::string> expectedDialogs =
        GetParam().dialogShown ? kCopyFilesOnly : std::vector<std::string>{};
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE("look " + std::to_string(i));
        EXPECT_EQ(views[i].visible, GetParam().dialogShown);
        EXPECT_EQ(views[i].barVisible, GetParam().barShown);
        EXPECT_EQ(dialogs[i], expectedDialogs);
    }
    EXPECT_TRUE(ReadHostFile(C("App/slow.bin")) == SlowFile::Content(kFileSize));
}

INSTANTIATE_TEST_SUITE_P(Cases, QtCopyDialogOptions,
                         ::testing::Values(OptionsCase{"Plain", "docopies", true, true},
                                           OptionsCase{"NoGauge", "docopies noguage", true, false},
                                           OptionsCase{"NoDialog", "docopies nodialog", false, false}),
                         [](const auto& info) { return info.param.name; });

struct CancelCase {
    std::string name;
    QString answer;
    int exitCode;
    bool runGoesOn;
};

void PrintTo(const CancelCase& cancel, std::ostream* out) { *out << "answer " << cancel.name; }

class QtCopyDialogCancel : public QtCopyRun, public ::testing::WithParamInterface<CancelCase> {};

// Cancel is pressed while the run is in the middle of the slow file, whose reads still come
// (each after 20 ms): the run that ends waits for the read under way.
TEST_P(QtCopyDialogCancel, AsksAndFollowsTheAnswer) {
    if (const std::string reason = SlowFile::Unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    constexpr std::uint64_t kFileSize = 8 * 1024 * 1024;
    Media("a.txt", "a");
    SlowFile& slow = Slow("slow.bin", kFileSize, std::chrono::milliseconds(20));
    Media("c.txt", "c");
    answers_ = {GetParam().answer};
    bool pressed = false;
    const int exitCode = Run({"set CANCEL 'setup'", "copy 'a.txt' 'C:\\App\\'", "copy 'slow.bin' 'C:\\App\\'",
                              "copy 'c.txt' 'C:\\App\\'", "docopies", "mkdir 'C:\\after'"},
                             [&] {
                                 install::CopyFilesDialog* dialog = CopyDialog();
                                 if (pressed || dialog == nullptr || ViewOf(*dialog).from != "D:\\slow.bin") return;
                                 pressed = true;
                                 QWidget* window = gui::WidgetOf(dialog);
                                 QWidget* cancel = ControlWidget(*window, gui::IDCANCEL);
                                 EXPECT_NE(cancel, nullptr);
                                 if (cancel != nullptr) QTest::mouseClick(cancel, Qt::LeftButton);
                                 // The question has been answered; a run that goes on can finish now.
                                 slow.Release();
                             });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(exitCode, GetParam().exitCode);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "Cancel: Do you want to cancel setup?");
    EXPECT_EQ(boxes_[0].dialogsBehind, kCopyFilesOnly);

    if (GetParam().runGoesOn) {
        EXPECT_TRUE(ReadHostFile(C("App/slow.bin")) == SlowFile::Content(kFileSize));
        EXPECT_EQ(ReadHostFile(C("App/c.txt")), "c");
        EXPECT_TRUE(fs::is_directory(C("after")));
        EXPECT_EQ(LogLines(), (std::vector<std::string>{
                                  "Copied D:\\a.txt to C:\\App\\a.txt (1 bytes)",
                                  "Copied D:\\slow.bin to C:\\App\\slow.bin (" + std::to_string(kFileSize) + " bytes)",
                                  "Copied D:\\c.txt to C:\\App\\c.txt (1 bytes)",
                              }));
    } else {
        // No file after the one in progress, nothing of that one, no script line after docopies.
        EXPECT_EQ(Names(C("App")), std::vector<std::string>{"a.txt"});
        EXPECT_FALSE(fs::exists(C("after")));
        EXPECT_EQ(LogLines(), std::vector<std::string>{"Copied D:\\a.txt to C:\\App\\a.txt (1 bytes)"});
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QtCopyDialogCancel,
                         ::testing::Values(CancelCase{"No", "No", 0, true}, CancelCase{"Yes", "Yes", 1, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace install::test
