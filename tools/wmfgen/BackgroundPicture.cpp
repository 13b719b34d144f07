#include "tools/wmfgen/BackgroundPicture.h"

#include "tools/wmfgen/WmfWriter.h"

namespace tools::wmfgen {

namespace {

constexpr int kBands = 64;
constexpr Colour kTop{0, 0, 64};        // dark navy at the top
constexpr Colour kBottom{32, 96, 208};  // a lighter blue at the bottom
constexpr Colour kShadow{0, 0, 24};
constexpr Colour kWhite{255, 255, 255};
constexpr int kUnitsPerInch = 96;
constexpr int TRANSPARENT = 1;
constexpr unsigned TA_BASELINE = 24;
constexpr int FW_BOLD = 700;
constexpr int FF_ROMAN_VARIABLE_PITCH = 0x12;

int Between(int from, int to, int step, int steps) { return from + (to - from) * step / (steps - 1); }

}  // namespace

std::vector<std::uint8_t> BackgroundPicture() {
    WmfWriter wmf(kPictureWidth, kPictureHeight, kUnitsPerInch);
    wmf.SetWindowOrg(0, 0);
    wmf.SetWindowExt(kPictureWidth, kPictureHeight);

    // Bands without an outline. Each reaches one unit into the next, which is drawn over it,
    // so that no seam shows whatever the stretch and whether the player leaves out the last
    // row and column of an outline-less rectangle.
    wmf.SelectObject(wmf.CreateNullPen());
    int previousBrush = -1;
    for (int band = 0; band < kBands; ++band) {
        const Colour colour{Between(kTop.r, kBottom.r, band, kBands), Between(kTop.g, kBottom.g, band, kBands),
                            Between(kTop.b, kBottom.b, band, kBands)};
        const int brush = wmf.CreateSolidBrush(colour);
        wmf.SelectObject(brush);
        if (previousBrush >= 0) wmf.DeleteObject(previousBrush);
        previousBrush = brush;
        const int top = kPictureHeight * band / kBands;
        const int bottom = kPictureHeight * (band + 1) / kBands;
        wmf.Rectangle(0, top, kPictureWidth + 1, bottom + 1);
    }

    // The product's name in large white italic serif letters over a soft shadow.
    const int font = wmf.CreateFont(LogFont{-112, FW_BOLD, true, FF_ROMAN_VARIABLE_PITCH, "Times New Roman"});
    wmf.SelectObject(font);
    wmf.SetBkMode(TRANSPARENT);
    wmf.SetTextAlign(TA_BASELINE);
    constexpr int x = 56;
    constexpr int baseline = 152;
    constexpr int shadowOffset = 5;
    wmf.SetTextColor(kShadow);
    wmf.TextOut(x + shadowOffset, baseline + shadowOffset, "Morvane");
    wmf.SetTextColor(kWhite);
    wmf.TextOut(x, baseline, "Morvane");
    return wmf.Finish();
}

}  // namespace tools::wmfgen
