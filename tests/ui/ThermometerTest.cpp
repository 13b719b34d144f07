#include "ui/Thermometer.h"

#include "GridPainter.h"
#include "UiFixture.h"
#include "platform/gui/Painter.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

namespace gui = platform::gui;

const gui::COLORREF kUntouched = gui::RGB(255, 0, 255);
const gui::COLORREF kBlack = gui::RGB(0, 0, 0);
const gui::COLORREF kFace = gui::GetSysColor(gui::COLOR_BTNFACE);
const gui::COLORREF kHighlight = gui::GetSysColor(gui::COLOR_BTNHIGHLIGHT);
const gui::COLORREF kShadow = gui::GetSysColor(gui::COLOR_BTNSHADOW);
constexpr unsigned kCentred = gui::DT_CENTER | gui::DT_VCENTER | gui::DT_SINGLELINE;

// The Thermometer of the copy dialog (template 108, control 1007), painted onto a grid.
class ThermometerTest : public testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        thermometer_ = dynamic_cast<Thermometer*>(Open("#108")->GetDlgItem(1007));
        ASSERT_NE(thermometer_, nullptr);
    }

    // Client width in pixels; the height stays 21.
    void Resize(int width) { thermometer_->SetWindowPos(0, 0, width, kHeight, gui::SWP_NOMOVE | gui::SWP_NOZORDER); }

    std::unique_ptr<testing::GridPainter> Paint() {
        const gui::Rect client = thermometer_->GetClientRect();
        auto painter = std::make_unique<testing::GridPainter>(client.Width(), client.Height(), kUntouched);
        thermometer_->PaintTo(*painter, false);
        return painter;
    }

    void ExpectText(const testing::GridPainter& painter, const std::string& text) {
        ASSERT_EQ(painter.Texts().size(), 1u);
        EXPECT_EQ(painter.Texts()[0].text, text);
        EXPECT_EQ(painter.Texts()[0].rect, thermometer_->GetClientRect());
        EXPECT_EQ(painter.Texts()[0].format, kCentred);
        EXPECT_FALSE(painter.Texts()[0].opaque);
    }

    // The black frame and a sunken trough over the whole interior.
    void ExpectEmptyBar(const testing::GridPainter& p, int w, int h) {
        for (gui::Point c : {gui::Point{0, 0}, gui::Point{w - 1, 0}, gui::Point{0, h - 1}, gui::Point{w - 1, h - 1}})
            EXPECT_EQ(p.Pixel(c.x, c.y), kBlack);
        EXPECT_EQ(p.Pixel(1, 1), kFace);  // the two-pixel face border of the trough
        EXPECT_EQ(p.Pixel(2, h - 2), kFace);
        EXPECT_EQ(p.Pixel(3, 5), kShadow);          // its shadow inside on the left
        EXPECT_EQ(p.Pixel(10, 3), kShadow);         // and on top
        EXPECT_EQ(p.Pixel(10, h - 4), kHighlight);  // its light inside at the bottom
        EXPECT_EQ(p.Pixel(w - 4, 5), kHighlight);   // and on the right
        EXPECT_EQ(p.Pixel(w - 2, 5), kFace);
        EXPECT_EQ(p.Pixel(10, 10), kFace);
    }

    static constexpr int kHeight = 21;
    Thermometer* thermometer_ = nullptr;
};

TEST_F(ThermometerTest, ZeroShowsFullTroughAndZeroPercent) {
    thermometer_->SetRange(100);
    thermometer_->SetPos(0);
    const gui::Rect client = thermometer_->GetClientRect();
    const auto owned = Paint();
    const testing::GridPainter& painter = *owned;
    ExpectEmptyBar(painter, client.Width(), client.Height());
    ExpectText(painter, "0 %");
}

// At the full range the block reaches X = R - L, one pixel short of the interior's right
// edge, and no trough is drawn.
TEST_F(ThermometerTest, FullShowsRaisedBlockOnePixelShort) {
    Resize(92);
    thermometer_->SetRange(100);
    thermometer_->SetPos(100);
    const auto owned = Paint();
    const testing::GridPainter& p = *owned;
    const int X = 90, B = kHeight - 1;
    EXPECT_EQ(p.Pixel(1, 1), kHighlight);
    EXPECT_EQ(p.Pixel(X - 1, 1), kHighlight);
    EXPECT_EQ(p.Pixel(X - 2, 2), kHighlight);
    EXPECT_EQ(p.Pixel(1, B - 1), kHighlight);
    EXPECT_EQ(p.Pixel(2, 5), kHighlight);
    EXPECT_EQ(p.Pixel(5, B - 1), kShadow);
    EXPECT_EQ(p.Pixel(5, B - 2), kShadow);
    EXPECT_EQ(p.Pixel(X - 2, 5), kShadow);
    EXPECT_EQ(p.Pixel(X - 1, 2), kShadow);
    EXPECT_EQ(p.Pixel(10, 10), kFace);
    for (int y = 1; y < B; ++y) EXPECT_EQ(p.Pixel(X, y), kUntouched) << y;
    EXPECT_EQ(p.Pixel(91, 10), kBlack);
    ExpectText(p, "100 %");
}

// Half-way the block ends at x = 44 and the trough is clipped to start at x = 46; the
// column between stays as it was.
TEST_F(ThermometerTest, HalfWayLeavesTheColumnAtX) {
    Resize(92);
    thermometer_->SetRange(100);
    thermometer_->SetPos(50);
    const auto owned = Paint();
    const testing::GridPainter& p = *owned;
    EXPECT_EQ(p.Pixel(44, 5), kShadow);
    EXPECT_EQ(p.Pixel(45, 5), kUntouched);
    EXPECT_EQ(p.Pixel(46, 1), kFace);
    EXPECT_EQ(p.Pixel(60, 3), kShadow);
    ExpectText(p, "50 %");
}

// One percent of a 90-pixel interior is X = 0: no block, the trough from x = 1 on.
TEST_F(ThermometerTest, OnePercentOfNinetyPixelsDrawsNoBlock) {
    Resize(92);
    thermometer_->SetRange(100);
    thermometer_->SetPos(1);
    const auto owned = Paint();
    const testing::GridPainter& p = *owned;
    ExpectEmptyBar(p, 92, kHeight);
    ExpectText(p, "1 %");
}

TEST_F(ThermometerTest, WithoutPercentDrawsNoText) {
    thermometer_->SetRange(100);
    thermometer_->SetPos(42);
    thermometer_->ShowPercent(false);
    EXPECT_TRUE(Paint()->Texts().empty());
    thermometer_->ShowPercent(true);
    ExpectText(*Paint(), "42 %");
}

TEST_F(ThermometerTest, ZeroMaximumShowsEmptyBarAndZeroPercent) {
    Resize(92);
    thermometer_->SetRange(0);
    thermometer_->SetPos(7);
    const auto owned = Paint();
    const testing::GridPainter& p = *owned;
    ExpectEmptyBar(p, 92, kHeight);
    ExpectText(p, "0 %");
}

// The percentage is computed in 32 bits and wraps, as the control always did.
TEST_F(ThermometerTest, PercentWrapsAtThirtyTwoBits) {
    thermometer_->SetRange(50000000);
    thermometer_->SetPos(45000000);
    ExpectText(*Paint(), "4 %");
}

TEST_F(ThermometerTest, NewControlStartsAtZeroOfFullRange) {
    EXPECT_EQ(thermometer_->Maximum(), 65535u);
    ExpectText(*Paint(), "0 %");
}

}  // namespace
}  // namespace ui
