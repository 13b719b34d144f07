// The painter on an image: pixels of fills, frames, lines, clipping, saved states, mapping.
#include "platform/gui/qt/ImagePainter.h"

#include <gtest/gtest.h>

namespace platform::gui::test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST(PainterTest, FillAndFrameCoverTheRectangleWithoutItsRightAndBottomEdges) {
    ImagePainter image(20, 20);
    // Right 6 and bottom 5 are left out, so the fill covers x 2 to 5 and y 2 to 4.
    image.FillRect(Rect{2, 2, 6, 5}, SolidBrush(kRed));
    // The frame is one pixel wide and lies inside the rectangle, on columns 10 and 14 and rows 10
    // and 13. The sample (12, 12) is just above the bottom edge and stays white.
    image.FrameRect(Rect{10, 10, 15, 14}, SolidBrush(kBlue));
    struct Case {
        int x, y;
        COLORREF color;
    };
    const Case cases[] = {{2, 2, kRed},    {5, 4, kRed},     {6, 4, kWhite},   {5, 5, kWhite},  {10, 10, kBlue},
                          {14, 13, kBlue}, {15, 13, kWhite}, {12, 12, kWhite}, {12, 13, kBlue}, {14, 11, kBlue}};
    for (const Case& c : cases) EXPECT_EQ(image.Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST(PainterTest, LinesLeaveOutTheirLastPixel) {
    ImagePainter image(10, 10);
    image.SelectPen(SolidPen(kBlack));
    image.MoveTo(Point{1, 1});
    // Paints x 1 to 4 of row 1 and leaves the current position at (5, 1), where the next line
    // starts and paints the corner.
    image.LineTo(Point{5, 1});
    image.LineTo(Point{5, 4});
    EXPECT_EQ(image.Pixel(1, 1), kBlack);
    EXPECT_EQ(image.Pixel(4, 1), kBlack);
    EXPECT_EQ(image.Pixel(5, 1), kBlack);  // the first pixel of the second line
    EXPECT_EQ(image.Pixel(5, 3), kBlack);
    EXPECT_EQ(image.Pixel(5, 4), kWhite);
}

TEST(PainterTest, RectangleAndPolygonUseThePenAndTheBrush) {
    ImagePainter image(20, 20);
    image.SelectPen(SolidPen(kBlack));
    image.SelectBrush(SolidBrush(kRed));
    image.Rectangle(Rect{0, 0, 6, 6});
    EXPECT_EQ(image.Pixel(0, 0), kBlack);
    EXPECT_EQ(image.Pixel(5, 5), kBlack);
    EXPECT_EQ(image.Pixel(3, 3), kRed);
    EXPECT_EQ(image.Pixel(6, 6), kWhite);
    // Without an outline the red can come from the brush alone. The slanted side runs along x + y
    // = 28, so (11, 11) is inside and (17, 17) is outside.
    image.SelectPen(Pen{PS_NULL, 0, kBlack});
    const Point triangle[] = {{10, 10}, {18, 10}, {10, 18}};
    image.Polygon(triangle);
    EXPECT_EQ(image.Pixel(11, 11), kRed);
    EXPECT_EQ(image.Pixel(17, 17), kWhite);
}

TEST(PainterTest, ClippingEndsWithRestoreDC) {
    ImagePainter image(10, 10);
    const int saved = image.SaveDC();
    image.IntersectClipRect(Rect{2, 2, 5, 5});
    image.FillRect(Rect{0, 0, 10, 10}, SolidBrush(kRed));
    EXPECT_EQ(image.Pixel(1, 1), kWhite);
    EXPECT_EQ(image.Pixel(2, 2), kRed);
    EXPECT_EQ(image.Pixel(5, 5), kWhite);
    EXPECT_TRUE(image.RestoreDC(saved));
    // -1 asks for the latest saved state; the restore above has already taken the only one.
    EXPECT_FALSE(image.RestoreDC(-1));  // nothing saved any more
    // This area lies outside the old clip, so it would stay white if the clip had survived the
    // restore.
    image.FillRect(Rect{8, 8, 10, 10}, SolidBrush(kBlue));
    EXPECT_EQ(image.Pixel(9, 9), kBlue);
}

TEST(PainterTest, AnisotropicMappingStretchesTheWindowOntoTheViewport) {
    ImagePainter image(40, 40);
    // The mode comes first because Win32 ignores window and viewport extents in the modes with a
    // fixed scale.
    image.SetMapMode(MM_ANISOTROPIC);
    image.SetWindowOrg(100, 100);
    image.SetWindowExt(10, 10);
    image.SetViewportOrg(0, 0);
    image.SetViewportExt(40, 20);
    // x is (105 - 100) * 40 / 10 = 20 and y is (110 - 100) * 20 / 10 = 20.
    EXPECT_EQ(image.LPtoDP(Point{105, 110}), (Point{20, 20}));
    image.FillRect(Rect{100, 100, 105, 105}, SolidBrush(kRed));
    EXPECT_EQ(image.Pixel(19, 9), kRed);
    EXPECT_EQ(image.Pixel(20, 9), kWhite);
    EXPECT_EQ(image.Pixel(19, 10), kWhite);
}

TEST(PainterTest, TextIsDrawnCentredInItsRectangle) {
    ImagePainter image(100, 20);
    image.SetBkMode(TRANSPARENT);
    image.DrawText("42 %", Rect{0, 0, 100, 20}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The bounds start crossed, so an image without text leaves left at 100 and right at -1 and
    // fails the assertion below.
    int left = 100, right = -1;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (image.Pixel(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, 50.0, 2.0);
}

TEST(PainterTest, SystemColoursOfTheStandardScheme) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
}

}  // namespace
}  // namespace platform::gui::test
