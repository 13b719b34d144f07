// A template control that no object of its own serves (its class is not registered, or
// its class makes no object) shows the dialog's background, on screen and in a grab.
#include "../DialogFixture.h"
#include "platform/gui/WindowClass.h"
#include "platform/gui/qt/QtPeer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <ostream>
#include <string>

namespace platform::gui::test {
namespace {

// The control fills most of the dialog; the dialog's own background shows left of it.
const ControlTemplate kPanel[] = {{1007, "NOSUCHCLASS", "", kChild, 20, 4, 76, 32}};
const DialogTemplate kPanelDialog = {"PANEL_TEST",    0, "Panel", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 40,
                                     "MS Sans Serif", 8, kPanel};

// The pixels of the image that differ from the colour, at most a few of them listed.
std::string Differing(const QImage& image, const QRect& area, const QColor& colour) {
    std::string found;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) == colour) continue;
            if (++count <= 3) found += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels, e.g. " + found;
}

struct ClassCase {
    const char* name;
    bool registerWithoutFactory;
};

void PrintTo(const ClassCase& classCase, std::ostream* out) { *out << classCase.name; }

class UnregisteredControlTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(UnregisteredControlTest, PaintsTheDialogBackground) {
    if (GetParam().registerWithoutFactory) RegisterClass(WindowClass{"NOSUCHCLASS", IDC_ARROW, {}});
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(kPanelDialog));
    QApplication::processEvents();
    QWidget* dialogWidget = WidgetOf(&dialog);
    QWidget* control = WidgetOf(dialog.GetDlgItem(1007));
    ASSERT_NE(control, nullptr);
    const QColor background = dialogWidget->palette().color(QPalette::Window);

    // Twice: a second grab must not show what the first left behind either.
    for (int pass = 0; pass < 2; ++pass) {
        const QImage whole = dialogWidget->grab().toImage();
        ASSERT_EQ(whole.pixelColor(2, 2), background) << "the sample point left of the control";
        EXPECT_EQ(Differing(whole, control->geometry(), background), "") << "pass " << pass;
        const QImage alone = control->grab().toImage();
        EXPECT_EQ(Differing(alone, alone.rect(), background), "") << "pass " << pass;
    }
    dialog.DestroyWindow();
    if (GetParam().registerWithoutFactory) UnregisterClass("NOSUCHCLASS");
}

INSTANTIATE_TEST_SUITE_P(Classes, UnregisteredControlTest,
                         ::testing::Values(ClassCase{"NotRegistered", false}, ClassCase{"WithoutFactory", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::gui::test
