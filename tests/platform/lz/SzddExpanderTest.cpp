// Damaged SZDD files: a negative LZCopy result, never a crash, and the old destination left as it was.
#include "platform/lz/LzExpand.h"

#include "tests/platform/lz/LzMachine.h"

#include <random>

namespace platform::lz::test {
namespace {

namespace fs = std::filesystem;

class SzddExpanderTest : public LzMachine {
protected:
    // Copies D:\damaged.xx_ over C:\dest.txt, which holds "old"; checks that a failure
    // left it so and left no temporary file; returns the LZCopy result.
    std::int32_t CopyOverOld(const std::string& file) {
        WriteHostFile(D("damaged.xx_"), file);
        WriteHostFile(C("dest.txt"), "old");
        OFSTRUCT of;
        const int source = LZOpenFileA("D:\\damaged.xx_", &of, OF_READ);
        const int destination = LZOpenFileA("C:\\dest.txt", &of, OF_CREATE);
        EXPECT_GE(source, 0);
        EXPECT_GE(destination, 0);
        const std::int32_t result = LZCopy(source, destination);
        if (result < 0) {
            EXPECT_TRUE(HiddenNames(C()).empty()) << "the temporary file goes with the failure";
            EXPECT_EQ(LZCopy(source, destination), LZERROR_BADOUTHANDLE);
        }
        LZClose(source);
        LZClose(destination);
        if (result < 0)
            EXPECT_EQ(ReadHostFile(C("dest.txt")), "old");
        else
            EXPECT_EQ(fs::file_size(C("dest.txt")), static_cast<std::uintmax_t>(result));
        EXPECT_TRUE(HiddenNames(C()).empty());
        return result;
    }

    // A valid file with matches and literals: from mscompress when it is there, else literals only.
    std::string ValidFile(const std::string& content) {
        if (!HaveMscompress()) return LiteralSzdd(content);
        WriteHostFile(D("valid.txt"), content);
        return ReadHostFile(Mscompress(D("valid.txt")));
    }
};

TEST_F(SzddExpanderTest, TruncatedFileFails) {
    const std::string content = RepetitiveText(20000) + RandomBytes(3000, 7);
    const std::string valid = ValidFile(content);
    ASSERT_EQ(CopyOverOld(valid), static_cast<std::int32_t>(content.size()));
    for (std::size_t size :
         {std::size_t{8}, std::size_t{9}, std::size_t{13}, std::size_t{14}, std::size_t{15}, std::size_t{16},
          std::size_t{17}, valid.size() / 3, valid.size() / 2, valid.size() - 2, valid.size() - 1}) {
        EXPECT_EQ(CopyOverOld(valid.substr(0, size)), LZERROR_READ) << "cut at " << size;
    }
}

TEST_F(SzddExpanderTest, UnknownAlgorithmFails) {
    std::string file = LiteralSzdd("content");
    for (char algorithm : {'B', 'a', '\0', '\xFF'}) {
        file[8] = algorithm;
        EXPECT_EQ(CopyOverOld(file), LZERROR_UNKNOWNALG) << int(algorithm);
    }
}

TEST_F(SzddExpanderTest, LengthThatDoesNotMatchTheDataFails) {
    const std::string content = RepetitiveText(5000);
    const std::string valid = ValidFile(content);
    auto withLength = [&](std::uint32_t length) { return SzddHeader(length) + valid.substr(14); };
    EXPECT_EQ(CopyOverOld(withLength(5000)), 5000);
    EXPECT_EQ(CopyOverOld(withLength(5001)), LZERROR_READ);
    EXPECT_EQ(CopyOverOld(withLength(4999)), LZERROR_READ);
    EXPECT_EQ(CopyOverOld(withLength(0)), LZERROR_READ);
    EXPECT_EQ(CopyOverOld(withLength(1000000)), LZERROR_READ);
    // Data that go on after the length: one more literal.
    EXPECT_EQ(CopyOverOld(LiteralSzdd("12345678") + "\xFF"
                                                    "9"),
              LZERROR_READ);
}

TEST_F(SzddExpanderTest, LengthOf2GiBOrMoreIsRefused) {
    EXPECT_EQ(CopyOverOld(SzddHeader(0x80000000u) + "\xFF"
                                                    "12345678"),
              LZERROR_BADVALUE);
    EXPECT_EQ(CopyOverOld(SzddHeader(0xFFFFFFFFu)), LZERROR_BADVALUE);
    EXPECT_EQ(CopyOverOld(SzddHeader(0x7FFFFFFFu) + "\xFF"
                                                    "12345678"),
              LZERROR_READ);
}

TEST_F(SzddExpanderTest, EmptyDataOfLengthZeroIsAnEmptyFile) {
    EXPECT_EQ(CopyOverOld(SzddHeader(0)), 0);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "");
}

TEST_F(SzddExpanderTest, RandomDamageNeverCrashes) {
    // Any bytes after the header decode to something; only the length can tell, so every
    // result is either exactly the header's length or a failure.
    std::mt19937 random(42);
    const std::string valid = ValidFile(RepetitiveText(3000) + RandomBytes(500, 3));
    for (int round = 0; round < 300; ++round) {
        std::string file = valid;
        switch (round % 3) {
        case 0:  // bytes changed anywhere after the signature
            for (int n = 0; n < 1 + round % 7; ++n)
                file[8 + random() % (file.size() - 8)] = static_cast<char>(random());
            break;
        case 1:  // cut anywhere
            file.resize(8 + random() % (file.size() - 8));
            break;
        default:  // random data under a random length
            file = SzddHeader(random() % 20000) + RandomBytes(random() % 3000, random());
            break;
        }
        std::uint32_t length = 0;
        if (file.size() >= 14) {
            for (int i = 0; i < 4; ++i)
                length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[10 + i])) << (8 * i);
        }
        const std::int32_t result = CopyOverOld(file);
        if (result >= 0) {
            EXPECT_EQ(file[8], 'A');
            EXPECT_EQ(static_cast<std::uint32_t>(result), length) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace platform::lz::test
