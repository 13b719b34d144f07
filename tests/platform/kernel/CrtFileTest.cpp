// The C runtime's stream files: mode strings, text-mode translation, fgets, speed.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/CrtFile.h"


namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using CrtFileTest = MachineFixture;

// A t or b may stand on either side of the plus sign but not twice: "r+t" and "rt+" pass, "rtb"
// and "r+b+" fail. Order counts too, since the first character has to be r, w or a in lower case.
// The check is static, so this test needs no machine.
TEST(CrtFileModeTest, AcceptsTheStandardModesOnly) {
    const struct {
        const char* mode;
        bool valid;
    } cases[] = {
        {"r", true},   {"w", true},    {"a", true},    {"r+", true},   {"w+", true},    {"a+", true},  {"rt", true},
        {"rb", true},  {"wt", true},   {"wb", true},   {"at", true},   {"ab", true},    {"r+t", true}, {"r+b", true},
        {"rt+", true}, {"rb+", true},  {"w+b", true},  {"ab+", true},  {"", false},     {"x", false},  {"+r", false},
        {"rw", false}, {"r++", false}, {"rtb", false}, {"rbt", false}, {"r+b+", false}, {"wx", false}, {"R", false},
        {"rc", false}, {"r ", false},  {"tr", false},  {"bw", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CrtFile::IsValidMode(c.mode), c.valid) << '"' << c.mode << '"';
}

TEST_F(CrtFileTest, InvalidModeFailsWithInvalidParameter) {
    EXPECT_EQ(CrtFile::Open("C:\\x.txt", "rw").Error(), ERROR_INVALID_PARAMETER);
    // A refused mode must leave no file behind.
    EXPECT_FALSE(fs::exists(C("x.txt")));
}

// The inner scope ends the writing stream before the host file is read, so the check does not
// depend on when written text reaches the disk.
TEST_F(CrtFileTest, TextModeRoundTrip) {
    {
        auto file = CrtFile::Open("C:\\text.txt", "w");
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->Write("one\ntwo\n"));
        EXPECT_TRUE(file->Write("three"));
    }
    EXPECT_EQ(ReadHostFile(C("text.txt")), "one\r\ntwo\r\nthree");
    // The other spelling of the name and the explicit t must lead to the same file in the same
    // text mode as before.
    auto file = CrtFile::Open("C:\\TEXT.TXT", "rt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ReadLine(512), "one\n");
    EXPECT_EQ(file->ReadLine(512), "two\n");
    // The last line has no line end, so it comes back without a newline; the end of the file shows
    // up one call later, as nullopt.
    EXPECT_EQ(file->ReadLine(512), "three");
    EXPECT_EQ(file->ReadLine(512), std::nullopt);
}

TEST_F(CrtFileTest, BinaryModeKeepsBytes) {
    {
        auto file = CrtFile::Open("C:\\bin.dat", "wb");
        ASSERT_TRUE(file);
        // Without translation the lone newline gains no carriage return, and the one already there
        // survives both writing and reading.
        EXPECT_TRUE(file->Write("a\nb\r\n"));
    }
    EXPECT_EQ(ReadHostFile(C("bin.dat")), "a\nb\r\n");
    auto file = CrtFile::Open("C:\\bin.dat", "rb");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ReadLine(100), "a\n");
    EXPECT_EQ(file->ReadLine(100), "b\r\n");
}

// A carriage return is dropped when a newline follows it and kept otherwise, so the first line
// reads "a\rb\n". Byte 0x1A ends the text although "after" still follows it on disk, and the third
// read therefore reports the end.
TEST_F(CrtFileTest, TextReadingKeepsLoneCarriageReturnsAndStopsAtControlZ) {
    WriteHostFile(C("dos.txt"),
                  "a\rb\r\nc\n\x1A"
                  "after");
    auto file = CrtFile::Open("C:\\dos.txt", "r");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ReadLine(100), "a\rb\n");
    EXPECT_EQ(file->ReadLine(100), "c\n");
    EXPECT_EQ(file->ReadLine(100), std::nullopt);
}

// The size passed to ReadLine counts a terminating null, as in fgets, so 512 returns at most 511
// characters. Of the 600 x's, 89 remain for the second call, which also gets the newline.
TEST_F(CrtFileTest, ReadLineSplitsLikeFgets) {
    std::string line(600, 'x');
    WriteHostFile(C("long.txt"), line + "\r\nnext\r\n");
    auto file = CrtFile::Open("C:\\long.txt", "r");
    ASSERT_TRUE(file);
    auto first = file->ReadLine(512);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 511u);
    EXPECT_EQ(file->ReadLine(512), std::string(89, 'x') + "\n");
    // Size 5 leaves room for the four letters of "next"; the newline is left for a call of its
    // own.
    EXPECT_EQ(file->ReadLine(5), "next");
    EXPECT_EQ(file->ReadLine(5), "\n");
    EXPECT_EQ(file->ReadLine(5), std::nullopt);
    EXPECT_EQ(file->ReadLine(0), std::nullopt);
}

TEST_F(CrtFileTest, CarriageReturnAtABlockBoundary) {
    // 64 KiB blocks: put the CR as the last byte of the first block.
    std::string text(65535, 'a');
    // The 65535 letters fill offsets 0 to 65534, so the carriage return is byte 65535 and the
    // newline opens the second block. The reader has to look into the next block before it can
    // tell a line end from a lone carriage return.
    text += "\r\nend";
    WriteHostFile(C("edge.txt"), text);
    auto file = CrtFile::Open("C:\\edge.txt", "r");
    ASSERT_TRUE(file);
    // The limit exceeds the 65536 characters of the line, so one call has to deliver it across
    // both blocks.
    EXPECT_EQ(file->ReadLine(100000), std::string(65535, 'a') + "\n");
    EXPECT_EQ(file->ReadLine(100000), "end");
}

TEST_F(CrtFileTest, AppendWritesAtTheEnd) {
    WriteHostFile(C("log.txt"), "first\r\n");
    {
        auto file = CrtFile::Open("C:\\log.txt", "a");
        ASSERT_TRUE(file);
        // Text translation applies to the appended part as well, and the bytes already in the file
        // stay as they were.
        EXPECT_TRUE(file->Write("second\n"));
    }
    EXPECT_EQ(ReadHostFile(C("log.txt")), "first\r\nsecond\r\n");
}

TEST_F(CrtFileTest, ReadThenWriteInUpdateMode) {
    WriteHostFile(C("upd.txt"), "line1\nline2\n");
    {
        auto file = CrtFile::Open("C:\\upd.txt", "r+b");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->ReadLine(100), "line1\n");
        // The write has to land at offset 6, just after the line that was read, however far ahead
        // the stream has fetched. It covers five bytes, so the newline after "line2" survives.
        EXPECT_TRUE(file->Write("LINE2"));
        EXPECT_TRUE(file->Flush());
    }
    EXPECT_EQ(ReadHostFile(C("upd.txt")), "line1\nLINE2\n");
}

TEST_F(CrtFileTest, MissingFileAndReadOnlyStream) {
    // A missing file in an existing directory and a missing directory are told apart, for reading
    // and for writing alike.
    EXPECT_EQ(CrtFile::Open("C:\\none.txt", "r").Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(CrtFile::Open("C:\\nodir\\none.txt", "w").Error(), ERROR_PATH_NOT_FOUND);
    WriteHostFile(C("r.txt"), "x");
    auto file = CrtFile::Open("C:\\r.txt", "r");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->Write("y"));
}

TEST_F(CrtFileTest, ReadsTenMegabytesLineByLine) {
    // Each line takes 101 bytes on disk: 99 letters and the two-byte line end. Whole lines are
    // added until 10 MiB is reached, so the division at the end is exact and gives 103820 lines.
    std::string line(99, 'L');
    line += "\r\n";
    std::string text;
    text.reserve(10 * 1024 * 1024 + line.size());
    while (text.size() < 10 * 1024 * 1024) text += line;
    WriteHostFile(C("big.txt"), text);
    auto file = CrtFile::Open("C:\\big.txt", "r");
    ASSERT_TRUE(file);
    std::size_t lines = 0;
    while (auto read = file->ReadLine(512)) ++lines;
    EXPECT_EQ(lines, text.size() / line.size());
}

}  // namespace
}  // namespace platform::kernel::test
