/*
 * Drives a spin control with mouse input and timer messages and checks what its parent hears and
 * what it paints. The control sits in a small dialog that records each WM_COMMAND, so a test
 * presses a button, calls Tick in place of waiting, and counts the entries. Capture, timer and
 * pressed state are checked together, because a press starts all three and a release or
 * WM_CANCELMODE must end them.
 */
#include "ui/SpinControl.h"

#include "GridPainter.h"
#include "UiFixture.h"
#include "platform/gui/MessageQueue.h"
#include "platform/gui/Painter.h"
#include "platform/gui/UserInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace ui {
namespace {

namespace gui = platform::gui;
using std::chrono::milliseconds;

constexpr int kSpinId = 77;
constexpr gui::ControlTemplate kControls[] = {
    {kSpinId, "KRTSPIN", "", gui::WS_CHILD | gui::WS_VISIBLE, 10, 10, 20, 30},
};
constexpr gui::DialogTemplate kTemplate = {
    "SPINTEST", 0, "Spin", gui::WS_POPUP | gui::WS_CAPTION, 0, 0, 100, 100, "MS Sans Serif", 8, kControls};

// A dialog that writes down the commands its controls send.
class Recorder : public gui::Dialog {
public:
    // Records before passing the message on, so a command counts whatever Dialog does with it.
    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (message == gui::WM_COMMAND) commands.push_back({wParam, lParam});
        return Dialog::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<std::uintptr_t, std::intptr_t>> commands;
};

class SpinControlTest : public testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(parent_.Create(kTemplate, &Main()));
        // Null if the dialog made a control of another class for KRTSPIN.
        spin_ = dynamic_cast<SpinControl*>(parent_.GetDlgItem(kSpinId));
        ASSERT_NE(spin_, nullptr);
        // Template sizes are dialog units; the tests below count pixels, so the size is fixed at
        // 20 by 30 here.
        spin_->SetWindowPos(0, 0, 20, 30, gui::SWP_NOMOVE | gui::SWP_NOZORDER);
    }

    void TearDown() override {
        // The dialog was created with the main window as its parent, so it goes before the base
        // class takes the engine down.
        parent_.DestroyWindow();
        UiFixture::TearDown();
    }

    void Mouse(std::uint32_t message, gui::Point point) { gui::MouseInput(*spin_, message, gui::MK_LBUTTON, point); }
    // The repeat timer's message, delivered at once instead of after its period.
    void Tick() { spin_->SendMessage(gui::WM_TIMER, SpinControl::kRepeatTimer); }
    std::size_t Notifications() const { return parent_.commands.size(); }
    std::optional<milliseconds> NextTimer() const { return gui::MessageQueue::Current().TimeToNextTimer(); }

    Recorder parent_;
    SpinControl* spin_ = nullptr;
};

TEST_F(SpinControlTest, LayoutOfTwentyByThirty) {
    EXPECT_EQ(spin_->UpRect(), (gui::Rect{0, 0, 20, 15}));
    EXPECT_EQ(spin_->DownRect(), (gui::Rect{0, 15, 20, 30}));
    // The down arrow is the up arrow mirrored into the lower half: tip 15 + 11 = 26, base 15 + 2 =
    // 17.
    EXPECT_EQ(spin_->UpArrow(), (std::array<gui::Point, 3>{{{9, 2}, {2, 11}, {16, 11}}}));
    EXPECT_EQ(spin_->DownArrow(), (std::array<gui::Point, 3>{{{9, 26}, {2, 17}, {16, 17}}}));
}

// At once, after 400 ms, then every 50 ms; nothing while the pointer is off the button;
// nothing after the release.
TEST_F(SpinControlTest, HeldUpButtonRepeatsAtFourHundredThenFifty) {
    Mouse(gui::WM_LBUTTONDOWN, {5, 5});
    ASSERT_EQ(Notifications(), 1u);
    EXPECT_EQ(parent_.commands[0].first, static_cast<std::uintptr_t>(kSpinId));
    // The low word is the low half of the window handle, the high word the button: 1 for up, 2 for
    // down.
    EXPECT_EQ(parent_.commands[0].second, gui::MAKELPARAM(static_cast<int>(spin_->GetSafeHwnd() & 0xFFFF), 1));
    EXPECT_EQ(spin_->TimerInterval(), 400);
    ASSERT_TRUE(NextTimer());
    // Some time passes between the press and this query, so the remainder is checked as a range.
    EXPECT_GT(*NextTimer(), milliseconds(300));
    EXPECT_LE(*NextTimer(), milliseconds(400));
    EXPECT_EQ(gui::Window::GetCapture(), spin_);

    Tick();
    EXPECT_EQ(Notifications(), 2u);
    EXPECT_EQ(spin_->TimerInterval(), 50);
    ASSERT_TRUE(NextTimer());
    EXPECT_LE(*NextTimer(), milliseconds(50));
    Tick();
    EXPECT_EQ(Notifications(), 3u);
    EXPECT_EQ(spin_->TimerInterval(), 50);

    // y = 20 is on the down button, but the press belongs to the up button: Pressed turns -1 and
    // ticks go unreported while the timer keeps its interval.
    Mouse(gui::WM_MOUSEMOVE, {5, 20});
    EXPECT_EQ(spin_->Pressed(), -1);
    Tick();
    EXPECT_EQ(Notifications(), 3u);
    EXPECT_EQ(spin_->TimerInterval(), 50);
    Mouse(gui::WM_MOUSEMOVE, {5, 5});
    EXPECT_EQ(spin_->Pressed(), 1);
    Tick();
    EXPECT_EQ(Notifications(), 4u);

    Mouse(gui::WM_LBUTTONUP, {5, 5});
    EXPECT_EQ(spin_->Pressed(), 0);
    EXPECT_EQ(spin_->TimerInterval(), 0);
    EXPECT_FALSE(NextTimer());
    EXPECT_EQ(gui::Window::GetCapture(), nullptr);
    // A tick that arrives after the release must not count as a step.
    Tick();
    EXPECT_EQ(Notifications(), 4u);
}

TEST_F(SpinControlTest, DownButtonSaysTwoAndCancelModeReleases) {
    Mouse(gui::WM_LBUTTONDOWN, {5, 25});
    ASSERT_EQ(Notifications(), 1u);
    EXPECT_EQ(gui::HIWORD(static_cast<std::uintptr_t>(parent_.commands[0].second)), 2);
    spin_->SendMessage(gui::WM_CANCELMODE);
    EXPECT_EQ(spin_->Pressed(), 0);
    EXPECT_EQ(spin_->TimerInterval(), 0);
    EXPECT_EQ(gui::Window::GetCapture(), nullptr);
}

TEST_F(SpinControlTest, PressedButtonLooksSunkenWithItsArrowMoved) {
    const gui::COLORREF untouched = gui::RGB(255, 0, 255);
    const gui::COLORREF highlight = gui::GetSysColor(gui::COLOR_BTNHIGHLIGHT);
    const gui::COLORREF shadow = gui::GetSysColor(gui::COLOR_BTNSHADOW);
    const gui::COLORREF black = gui::RGB(0, 0, 0);

    testing::GridPainter raised(20, 30, untouched);
    spin_->PaintTo(raised, true);
    EXPECT_EQ(raised.Pixel(0, 0), black);
    EXPECT_EQ(raised.Pixel(1, 5), highlight);   // left edge of the up button
    EXPECT_EQ(raised.Pixel(10, 1), highlight);  // its top edge
    EXPECT_EQ(raised.Pixel(18, 5), shadow);     // its right edge
    EXPECT_EQ(raised.Pixel(10, 13), shadow);    // its bottom edge
    EXPECT_EQ(raised.Pixel(9, 8), black);       // inside the up arrow
    EXPECT_EQ(raised.Pixel(9, 20), black);      // inside the down arrow

    Mouse(gui::WM_LBUTTONDOWN, {5, 5});
    // A second grid keeps the raised picture for the comparison below.
    testing::GridPainter sunken(20, 30, untouched);
    spin_->PaintTo(sunken, true);
    EXPECT_EQ(sunken.Pixel(1, 5), shadow);
    EXPECT_EQ(sunken.Pixel(18, 5), highlight);
    // The raised arrow's base is at y = 11, so (16, 12) is black only once the arrow has moved
    // down.
    EXPECT_EQ(sunken.Pixel(16, 12), black);  // the arrow's corner, moved by one
    EXPECT_NE(raised.Pixel(16, 12), black);
    EXPECT_EQ(sunken.Pixel(1, 20), highlight);  // the down button stays raised
}

}  // namespace
}  // namespace ui
