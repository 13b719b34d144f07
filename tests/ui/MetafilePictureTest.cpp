#include "ui/MetafilePicture.h"

#include "GridPainter.h"
#include "UiFixture.h"
#include "platform/gui/Painter.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

namespace gui = platform::gui;

const gui::COLORREF kUntouched = gui::RGB(255, 0, 255);

TEST(MetafilePictureTest, ProgramPictureIsABlueGradientWithTheProductName) {
    MetafilePicture picture;
    ASSERT_TRUE(picture.LoadFromResource(101));
    testing::GridPainter p(256, 192, kUntouched);
    ASSERT_TRUE(picture.Draw(p, 0, 0, 256, 192));

    // Right of the name the bands run from dark navy at the top to a lighter blue at the bottom.
    EXPECT_EQ(p.Pixel(250, 0), gui::RGB(0, 0, 64));
    EXPECT_EQ(p.Pixel(250, 191), gui::RGB(32, 96, 208));
    int previousBlue = -1;
    for (int y = 0; y < 192; ++y) {
        const gui::COLORREF pixel = p.Pixel(250, y);
        EXPECT_GE(gui::GetBValue(pixel), previousBlue) << y;
        previousBlue = gui::GetBValue(pixel);
    }
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) ASSERT_NE(p.Pixel(x, y), kUntouched) << x << "," << y;
    }

    // The name in white italic serif letters over a dark shadow a little below and to the right.
    ASSERT_EQ(p.Texts().size(), 2u);
    const testing::DrawnText& shadow = p.Texts()[0];
    const testing::DrawnText& name = p.Texts()[1];
    EXPECT_EQ(name.text, "Morvane");
    EXPECT_EQ(shadow.text, "Morvane");
    EXPECT_EQ(name.color, gui::RGB(255, 255, 255));
    EXPECT_LT(gui::GetBValue(shadow.color), 64);
    EXPECT_GT(shadow.rect.left, name.rect.left);
    EXPECT_GT(shadow.rect.top, name.rect.top);
    EXPECT_TRUE(name.font.italic);
    EXPECT_EQ(name.font.faceName, "Times New Roman");
    EXPECT_FALSE(name.opaque);
    EXPECT_EQ(name.pixelHeight, -28);  // a character height of 112 of 768 units on 192 pixels
}

// The bounding box is stretched onto the rectangle, whatever its aspect.
TEST(MetafilePictureTest, DrawStretchesOntoTheRectangle) {
    MetafilePicture picture;
    ASSERT_TRUE(picture.LoadFromResource(101));
    testing::GridPainter p(300, 100, kUntouched);
    ASSERT_TRUE(picture.Draw(p, 100, 20, 290, 60));
    EXPECT_EQ(p.Pixel(95, 40), kUntouched);
    EXPECT_EQ(p.Pixel(200, 15), kUntouched);
    EXPECT_EQ(p.Pixel(200, 65), kUntouched);
    EXPECT_LE(gui::GetBValue(p.Pixel(289, 20)), 70);  // 40 pixels for 64 bands: one of the first ones
    EXPECT_EQ(p.Pixel(289, 59), gui::RGB(32, 96, 208));
}

TEST(MetafilePictureTest, MissingResourceDrawsNothing) {
    MetafilePicture picture;
    EXPECT_FALSE(picture.LoadFromResource(999));
    testing::GridPainter p(10, 10, kUntouched);
    EXPECT_FALSE(picture.Draw(p, 0, 0, 10, 10));
    EXPECT_EQ(p.Pixel(5, 5), kUntouched);

    ASSERT_TRUE(picture.LoadFromResource(101));
    picture.Clear();
    EXPECT_FALSE(picture.Draw(p, 0, 0, 10, 10));
    EXPECT_EQ(p.Pixel(5, 5), kUntouched);
}

using SetupFramePictureTest = testing::UiFixture;

// The main window paints the application's picture over its whole client area.
TEST_F(SetupFramePictureTest, MainWindowPaintsThePicture) {
    const gui::Rect client = Main().GetClientRect();
    testing::GridPainter p(client.Width(), client.Height(), kUntouched);
    Main().PaintTo(p, true);
    EXPECT_EQ(p.Pixel(client.Width() - 1, 0), gui::RGB(0, 0, 64));
    EXPECT_EQ(p.Pixel(client.Width() - 1, client.Height() - 1), gui::RGB(32, 96, 208));
    ASSERT_EQ(p.Texts().size(), 2u);
    EXPECT_EQ(p.Texts()[1].text, "Morvane");
}

}  // namespace
}  // namespace ui
