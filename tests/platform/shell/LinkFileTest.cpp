// The .lnk bytes against the published layout: a whole minimal file, then the fields.
#include "tests/support/ShellTestSupport.h"

#include "platform/shell/LinkFile.h"
#include "tests/support/Utf16.h"

#include <gtest/gtest.h>

namespace platform::shell::test {
namespace {

// Compares the encoder's output byte by byte with the link format. Bytes turns integer lists into
// strings, so that values above 127 and zeros can stand in the expected text. The tests fill a
// ShellLinkData, encode it and either compare the whole result or follow the offsets stored in it,
// from the header to the link info, from there to the volume and path, and on to the strings.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) bytes += static_cast<char>(value);
    return bytes;
}

using test_support::Utf16;

TEST(LinkFileTest, MinimalLinkIsHeaderLinkInfoAndTerminalBlock) {
    ShellLinkData link;
    link.targetPath = "C:\\A.EXE";
    // The link info size 0x37 adds up from its parts: 0x1C of header and 0x11 of volume data put
    // the path at 0x2D, its 9 bytes put the empty suffix at 0x36, and that takes one byte more.
    const std::string expected = Bytes({0x4C, 0, 0,    0, 0x01, 0x14, 0x02, 0, 0, 0,
                                        0,    0, 0xC0, 0, 0,    0,    0,    0, 0, 0x46,  // size, CLSID
                                        0x82, 0, 0,    0,                                // HasLinkInfo, IsUnicode
                                        0,    0, 0,    0}) +                             // attributes
                                 std::string(24, '\0') +                                 // three times
                                 Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}) +  // size, icon index, SW_SHOWNORMAL
                                 std::string(12, '\0') +                        // hot key and reserved
                                 Bytes({0x37, 0, 0, 0, 0x1C, 0, 0, 0, 1,    0, 0, 0, 0x1C, 0, 0, 0,
                                        0x2D, 0, 0, 0, 0,    0, 0, 0, 0x36, 0, 0, 0, 0x11, 0, 0, 0,
                                        3,    0, 0, 0, 0,    0, 0, 0, 0x10, 0, 0, 0, 0}) +  // volume: fixed, no label
                                 std::string("C:\\A.EXE", 9) +
                                 std::string(1, '\0') +  // local path, empty suffix
                                 std::string(4, '\0');
    EXPECT_EQ(EncodeShellLink(link), expected);
}

TEST(LinkFileTest, FieldsLieAtTheirOffsetsAndStringsInTheFormatsOrder) {
    ShellLinkData link;
    link.targetPath = "C:\\MV\\APP.EXE";
    link.volumeLabel = "SYSTEM";
    link.driveSerialNumber = 0x1234ABCD;
    link.fileAttributes = 0x20;
    link.writeTime = 0x01CDDA4FACCD0000ull;
    link.fileSize = 1234;
    link.description = "Morvane";
    link.workingDirectory = "C:\\MV";
    link.arguments = "/x \"y\"";
    link.iconLocation = "C:\\MV\\APP.ICO";
    link.iconIndex = -2;
    link.showCommand = 3;
    link.hotKey = 0x0641;
    const std::string bytes = *EncodeShellLink(link);

    // 0x02 and 0x80 are set in the minimal link too; the other four bits stand for the four
    // strings given here.
    EXPECT_EQ(LinkFlagsOf(bytes), 0x02u | 0x04u | 0x10u | 0x20u | 0x40u | 0x80u);
    EXPECT_EQ(Read32(bytes, 24), 0x20u);
    // The 64-bit time is stored low half first.
    EXPECT_EQ(Read32(bytes, 44), 0xACCD0000u);
    EXPECT_EQ(Read32(bytes, 48), 0x01CDDA4Fu);
    EXPECT_EQ(Read32(bytes, 52), 1234u);
    // -2 as an unsigned 32-bit number.
    EXPECT_EQ(Read32(bytes, 56), 0xFFFFFFFEu);
    EXPECT_EQ(ShowCommandOf(bytes), 3u);
    EXPECT_EQ(Read16(bytes, 64), 0x0641u);

    // The header's 0x4C bytes end here, and the link info follows at once.
    const std::size_t info = 76;
    const std::uint32_t infoSize = Read32(bytes, info);
    EXPECT_EQ(Read32(bytes, info + 4), 0x1Cu);
    // Offsets count from the start of the structure that holds them: the volume and path from the
    // link info, the label from the volume.
    const std::size_t volume = info + Read32(bytes, info + 12);
    EXPECT_EQ(Read32(bytes, volume + 4), DRIVE_FIXED);
    EXPECT_EQ(Read32(bytes, volume + 8), 0x1234ABCDu);
    EXPECT_EQ(bytes.substr(volume + Read32(bytes, volume + 12), 7), std::string("SYSTEM", 7));
    EXPECT_EQ(bytes.substr(info + Read32(bytes, info + 16), 14), std::string("C:\\MV\\APP.EXE", 14));

    const std::string strings = bytes.substr(info + infoSize);
    // Each string has a 16-bit count of UTF-16 units, not bytes, and no terminating null:
    // "Morvane" is 7 and then 14 bytes. Four zero bytes end the file.
    const std::string expected = Bytes({7, 0}) + Utf16(u"Morvane") + Bytes({5, 0}) + Utf16(u"C:\\MV") + Bytes({6, 0}) +
                                 Utf16(u"/x \"y\"") + Bytes({13, 0}) + Utf16(u"C:\\MV\\APP.ICO") + std::string(4, '\0');
    EXPECT_EQ(strings, expected);
}

TEST(LinkFileTest, PathBeyondAsciiIsAlsoStoredInUtf16) {
    ShellLinkData link;
    link.targetPath = "C:\\Caf\xC3\xA9\\\xE2\x82\xAC.exe";  // UTF-8: C:\Café\€.exe
    const std::string bytes = *EncodeShellLink(link);
    const std::size_t info = 76;
    // The link info header grows from 0x1C to 0x24 to hold two more offsets; the one at 28 leads
    // to the UTF-16 path. The older field still has the path in code page 1252, 14 bytes against
    // 28.
    ASSERT_EQ(Read32(bytes, info + 4), 0x24u);
    EXPECT_EQ(bytes.substr(info + Read32(bytes, info + 16), 14), std::string("C:\\Caf\xE9\\\x80.exe", 14));
    EXPECT_EQ(bytes.substr(info + Read32(bytes, info + 28), 28), Utf16(u"C:\\Caf\u00E9\\\u20AC.exe") + Bytes({0, 0}));
}

TEST(LinkFileTest, StringTooLongForItsCountIsRefused) {
    ShellLinkData link;
    link.targetPath = "C:\\A.EXE";
    // One unit for each letter, so this is exactly the longest text allowed, and one more makes
    // the encoder return no bytes at all.
    link.arguments = std::string(kMaxLinkStringUnits, 'a');
    EXPECT_TRUE(EncodeShellLink(link));
    link.arguments->push_back('a');
    EXPECT_FALSE(EncodeShellLink(link));
}

}  // namespace
}  // namespace platform::shell::test
