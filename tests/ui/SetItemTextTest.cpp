/*
 * Formats text with printf-style arguments into a dialog's control and checks what the control
 * then holds: a result cut to 255 characters, and a format looked up by its number, 29.
 */
#include "ui/SetItemText.h"

#include "UiFixture.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

using SetItemTextTest = testing::UiFixture;

TEST_F(SetItemTextTest, FormatsIntoTheControlCutAt255) {
    InstallDialog* dialog = Open("CONFIRM_DEST");
    SetItemText(*dialog, 1001, "%s (%d)", {"C:\\MORVANE", 42});
    EXPECT_EQ(dialog->GetDlgItemText(1001), "C:\\MORVANE (42)");
    SetItemText(*dialog, 1001, "%s", {std::string(300, 'x')});
    EXPECT_EQ(dialog->GetDlgItemText(1001), std::string(255, 'x'));
    SetItemTextById(*dialog, 1116, 29, {"setup"});
    EXPECT_EQ(dialog->GetDlgItemText(1116), "Do you want to cancel setup?");
}

}  // namespace
}  // namespace ui
