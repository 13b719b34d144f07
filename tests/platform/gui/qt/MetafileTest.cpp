// The metafile player on small metafiles built here: records drawn, mapping, bad input.
#include "platform/gui/Metafile.h"
#include "platform/gui/qt/ImagePainter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace platform::gui::test {
namespace {

// Builds a placeable metafile record by record.
class MetafileBuilder {
public:
    // The size counts 16-bit words and includes itself (two) and the function number (one): a
    // Rectangle with four parameters is 7 words.
    void Record(std::uint16_t function, std::vector<std::uint16_t> params) {
        Put32(static_cast<std::uint32_t>(3 + params.size()));
        Put16(function);
        for (std::uint16_t p : params) Put16(p);
    }
    // Closes the picture and returns its bytes. It appends the end record to records_, so call it
    // once, after the last Record.
    std::vector<std::uint8_t> Placeable(int right, int bottom) {
        Record(0x0000, {});  // EOF
        std::vector<std::uint8_t> header;
        auto put16 = [&](int v) {
            header.push_back(static_cast<std::uint8_t>(v & 0xFF));
            header.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
        };
        // The key 0x9AC6CDD7 goes low word first, then the handle, left, top, right, bottom and
        // units per inch. With the three words below this makes 11 words, or 22 bytes.
        put16(0xCDD7), put16(0x9AC6), put16(0), put16(0), put16(0), put16(right), put16(bottom), put16(1440);
        put16(0), put16(0), put16(0);
        // The standard header: memory metafile, 9 words, version 0x300, size in words, 4 objects.
        const std::uint32_t words = static_cast<std::uint32_t>(9 + records_.size() / 2);
        put16(1), put16(9), put16(0x300), put16(static_cast<int>(words & 0xFFFF)), put16(static_cast<int>(words >> 16));
        put16(4), put16(0), put16(0), put16(0);
        header.insert(header.end(), records_.begin(), records_.end());
        return header;
    }

private:
    // Metafiles are little-endian, so bytes are split by hand and do not depend on the host.
    void Put16(std::uint16_t v) {
        records_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        records_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(std::uint32_t v) {
        Put16(static_cast<std::uint16_t>(v & 0xFFFF));
        Put16(static_cast<std::uint16_t>(v >> 16));
    }
    std::vector<std::uint8_t> records_;
};

// Two bands and a triangle in a 100 x 100 picture.
std::vector<std::uint8_t> BandsPicture() {
    MetafileBuilder b;
    b.Record(0x0103, {MM_ANISOTROPIC});
    b.Record(0x020B, {0, 0});                 // window origin (y, x)
    b.Record(0x020C, {100, 100});             // window extent
    b.Record(0x02FA, {PS_NULL, 0, 0, 0, 0});  // a null pen: object 0
    b.Record(0x012D, {0});
    // The colour is 0x000000FF, low word first, with red in the lowest byte. Blue below is
    // 0x00FF0000.
    b.Record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0});  // red brush: object 1
    b.Record(0x012D, {1});
    b.Record(0x041B, {50, 100, 0, 0});                // Rectangle(0, 0, 100, 50), stored bottom, right, top, left
    b.Record(0x02FC, {BS_SOLID, 0x0000, 0x00FF, 0});  // blue brush: object 2
    b.Record(0x012D, {2});
    // Red is deleted only after blue has been selected, so the brush in use is never the one
    // removed.
    b.Record(0x01F0, {1});                          // DeleteObject(red)
    // The point count comes first, then x, y pairs in natural order, unlike the reversed
    // Rectangle.
    b.Record(0x0324, {3, 0, 50, 100, 50, 0, 100});  // Polygon (0,50) (100,50) (0,100)
    b.Record(0x7777, {1, 2, 3});                    // an unknown record is skipped
    return b.Placeable(100, 100);
}

// Maps the picture's bounds onto the whole image and plays it. A failed ASSERT leaves only this
// helper, not the calling test.
void PlayStretched(ImagePainter& image, std::span<const std::uint8_t> bytes, int width, int height) {
    const auto header = ReadPlaceableHeader(bytes);
    ASSERT_TRUE(header);
    image.SetMapMode(MM_ANISOTROPIC);
    image.SetWindowOrg(header->bounds.left, header->bounds.top);
    image.SetWindowExt(header->bounds.Width(), header->bounds.Height());
    image.SetViewportOrg(0, 0);
    image.SetViewportExt(width, height);
    // The player expects the standard header first, so the placeable one is skipped.
    EXPECT_TRUE(PlayMetaFile(image, bytes.subspan(PLACEABLE_HEADER_SIZE)));
}

TEST(MetafileTest, PlaysBandsAndPolygonsStretchedOntoTheImage) {
    const auto picture = BandsPicture();
    ImagePainter image(200, 100);
    PlayStretched(image, picture, 200, 100);
    // x is doubled and y kept, so pixel (10, 10) is picture point (5, 10), inside the red band.
    // Pixel (10, 60) is (5, 60), inside the triangle. Pixel (190, 95) is (95, 95), below its
    // slanted edge, which is at y 52.5 there, so the background shows.
    EXPECT_EQ(image.Pixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(image.Pixel(190, 40), RGB(255, 0, 0));
    EXPECT_EQ(image.Pixel(10, 60), RGB(0, 0, 255));
    EXPECT_EQ(image.Pixel(190, 95), RGB(255, 255, 255));
}

TEST(MetafileTest, TheCallersStateIsKeptAndTheHeaderIsRead) {
    const auto picture = BandsPicture();
    const auto header = ReadPlaceableHeader(picture);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bounds, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(header->unitsPerInch, 1440);
    ImagePainter image(100, 100);
    EXPECT_TRUE(PlayMetaFile(image, std::span(picture).subspan(PLACEABLE_HEADER_SIZE)));
    // The metafile's mapping and brushes are gone after the play.
    image.FillRect(Rect{0, 0, 1, 1}, SolidBrush(RGB(0, 255, 0)));
    EXPECT_EQ(image.Pixel(0, 0), RGB(0, 255, 0));
    // The picture leaves its blue brush selected at the end, so a selection that was not restored
    // would show here.
    EXPECT_EQ(image.CurrentBrush().color, Brush{}.color);
}

TEST(MetafileTest, BadInputNeverCrashes) {
    const auto picture = BandsPicture();
    const auto bits = std::span(picture).subspan(PLACEABLE_HEADER_SIZE);
    ImagePainter image(50, 50);
    EXPECT_FALSE(PlayMetaFile(image, bits.first(10)));  // no whole header
    // Starting at 18 keeps the standard header whole, and steps of 3 give both odd and even
    // lengths.
    for (std::size_t cut = 18; cut < bits.size(); cut += 3) {
        std::vector<std::uint8_t> truncated(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut));
        PlayMetaFile(image, truncated);  // the header's size is too large: refused
    }
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Each round damages a fresh copy in up to six places, all behind the 18-byte header, so
        // the player gets as far as the records. The result is not checked, since a damaged
        // picture may still play.
        std::vector<std::uint8_t> damaged(bits.begin(), bits.end());
        for (int i = 0; i < 6; ++i)
            damaged[18 + random() % (damaged.size() - 18)] = static_cast<std::uint8_t>(random());
        PlayMetaFile(image, damaged);
    }
    // These bytes begin at the standard header and lack the placeable key.
    EXPECT_FALSE(ReadPlaceableHeader(bits));
}

}  // namespace
}  // namespace platform::gui::test
