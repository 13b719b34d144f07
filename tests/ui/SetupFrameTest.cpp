/*
 * Checks the main window built directly on the engine fixture: its title and place, the cancel
 * question its close box asks, and a help command while no dialog is open.
 */
#include "ui/SetupFrame.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using SetupFrameTest = engine::testing::EngineFixture;

TEST_F(SetupFrameTest, FrameHasTitleAndMiddleTwoThirdsOfTheScreen) {
    SetupFrame frame;
    EXPECT_EQ(frame.GetWindowText(), "Morvane Installation");
    // 680 by 512: the far edges are five times the near ones.
    EXPECT_EQ(frame.WindowRect(), (platform::gui::Rect{170, 128, 850, 640}));
}

TEST_F(SetupFrameTest, CloseBoxAsksTheCancelQuestion) {
    SetupFrame frame;
    frame.OnClose();
    EXPECT_EQ(Reports(), "Cancel: Do you want to cancel setup?\n");
    EXPECT_TRUE(App().exitRequested);
}

TEST_F(SetupFrameTest, HelpWithoutDialogDoesNothing) {
    SetupFrame frame;
    EXPECT_TRUE(frame.OnCommand(57669, 0));
    EXPECT_EQ(Reports(), "");
    EXPECT_FALSE(App().exitRequested);
}

}  // namespace
}  // namespace ui
