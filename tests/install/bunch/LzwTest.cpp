// Known answers and damaged streams of the LZW decoder.
#include "install/bunch/Lzw.h"
#include "install/bunch/LzwEncoder.h"

#include "LzwTestSupport.h"

#include <gtest/gtest.h>

namespace install::bunch {
namespace {

using test::Bytes;
using test::CodeWriter;
using test::Decode;
using test::ToBytes;

class LzwTest : public ::testing::Test {
protected:
    void SetUp() override { SetLzwMessageHandler(nullptr); }
    void TearDown() override {
        SetLzwMessageHandler([](const char* t) { std::fputs(t, stderr); });
    }
};

// A whole stream decoded: the bytes it gives and how it ends.
struct StreamCase {
    const char* name;
    Bytes stream;
    Bytes expected;
    LzwEnding ending;
    std::size_t portion = 65536;   // bytes asked of lzwRead at a time
    std::size_t chunk = SIZE_MAX;  // bytes the read function delivers at most
    int widestCode = 0;            // the widest code seen; 0: not checked
};

struct Code {
    unsigned value;
    int width;
};

Bytes Codes(std::initializer_list<Code> codes) {
    CodeWriter w;
    for (const Code& code : codes) w.Put(code.value, code.width);
    return w.Data();
}

StreamCase WidenAfterDictionaryReached511() {
    CodeWriter w;
    Bytes expected;
    // 254 byte codes: the first defines nothing, the others define 259..511.
    for (int i = 0; i < 254; ++i) {
        w.Put(unsigned('a' + i % 20), 9);
        expected.push_back(std::uint8_t('a' + i % 20));
    }
    w.Put(258, 9);
    w.Put(511, 10);  // the entry defined last: (code 252's string) + first byte of code 253
    expected.push_back(std::uint8_t('a' + 252 % 20));
    expected.push_back(std::uint8_t('a' + 253 % 20));
    w.Put(600, 10);  // above freeCode (513): garbage
    StreamCase c{"WidenAfterDictionaryReached511", w.Data(), expected, LzwEnding::GarbageCode};
    c.widestCode = 10;
    return c;
}

// Step 10: once the width is full, entries keep overwriting index codeMask + 1 until a
// WidenCode arrives; the next entry after it reuses that index.
StreamCase FullWidthOverwritesTheIndexAfterTheMask() {
    CodeWriter w;
    Bytes expected;
    for (int i = 0; i < 254; ++i) w.Put('a', 9), expected.push_back('a');  // 259..511 defined; freeCode 512
    w.Put('x', 9);  // defines 512 = "a" + "x"; freeCode stays 512
    w.Put('y', 9);  // overwrites 512 = "x" + "y"
    w.Put(258, 9);
    w.Put('z', 10);  // overwrites 512 = "y" + "z"; freeCode 513
    w.Put(512, 10);  // "yz"; defines 513 = "z" + "y"
    w.Put(513, 10);  // "zy"
    w.Put(256, 10);
    for (char c : std::string("xyzyzzy")) expected.push_back(std::uint8_t(c));
    return {"FullWidthOverwritesTheIndexAfterTheMask", w.Data(), expected, LzwEnding::EndOfData};
}

StreamCase StringLongerThanTheOutputArea() {
    // "a", then each code repeats the string being defined: lengths 1, 2, 3, ... so
    // that the last string is longer than 512 bytes.
    CodeWriter w;
    w.Put('a', 9);
    int width = 9;
    std::size_t total = 1;
    unsigned code = 259;
    for (std::size_t length = 2; length <= 700; ++length, ++code) {
        if (code > (1u << width) - 1) {
            w.Put(258, width);
            width += 1;
        }
        w.Put(code, width);
        total += length;
    }
    w.Put(256, width);
    return {"StringLongerThanTheOutputArea", w.Data(), Bytes(total, 'a'), LzwEnding::EndOfData};
}

StreamCase WidenBeyondFourteenBitsIsDamage() {
    CodeWriter w;
    w.Put('a', 9);
    int width = 9;
    for (; width < 14; ++width) w.Put(258, width);
    w.Put('b', 14);
    w.Put(258, 14);
    w.Put('c', 15);
    return {"WidenBeyondFourteenBitsIsDamage", w.Data(), ToBytes("ab"), LzwEnding::TooWide};
}

std::vector<StreamCase> StreamCases() {
    const Bytes abababa = Codes({{'a', 9}, {'b', 9}, {259, 9}, {261, 9}, {256, 9}});
    std::vector<StreamCase> cases = {
        {"KnownAnswerAbab", Bytes{0x41, 0x84, 0x0C, 0x04, 0x08}, ToBytes("ABAB"), LzwEnding::EndOfData},
        {"KnownAnswerCodeInDefinition", Bytes{0x41, 0x06, 0x02, 0x04}, ToBytes("AAA"), LzwEnding::EndOfData},
        {"EmptyInputEndsAtOnce", Bytes{}, Bytes{}, LzwEnding::InputExhausted},
        {"ResetCodeInTheMiddle",
         Codes({{'A', 9},
                {'B', 9},  // defines 259 = AB
                {257, 9},  // reset
                {'C', 9},  // first code again: defines nothing
                {'D', 9},  // defines 259 = CD
                {259, 9},  // CD, not AB
                {256, 9}}),
         ToBytes("ABCDCD"), LzwEnding::EndOfData},
        {"ResetReturnsToNineBits",
         Codes({{'A', 9},
                {258, 9},  // widen to 10
                {'B', 10},
                {257, 10},  // reset, read at 10 bits
                {'C', 9},   // 9 bits again
                {256, 9}}),
         ToBytes("ABC"), LzwEnding::EndOfData},
        WidenAfterDictionaryReached511(),
        FullWidthOverwritesTheIndexAfterTheMask(),
        StringLongerThanTheOutputArea(),
        {"DataEndingWithoutEndCode", Codes({{'a', 9}, {'b', 9}, {259, 9}}), ToBytes("abab"), LzwEnding::InputExhausted},
        {"FreeCodeWithoutPredecessorIsGarbage", Codes({{259, 9}}), Bytes{}, LzwEnding::GarbageCode},
        {"FreeCodeAfterAResetIsGarbage", Codes({{'a', 9}, {257, 9}, {259, 9}}), ToBytes("a"), LzwEnding::GarbageCode},
        WidenBeyondFourteenBitsIsDamage(),
        {"OutputInOnePortion", abababa, ToBytes("abababa"), LzwEnding::EndOfData},
        {"OutputInPortionsOfOneByte", abababa, ToBytes("abababa"), LzwEnding::EndOfData, 1},
        // The read function has fread's convention: fewer items than asked means the end.
        {"ShortReadIsTheEndOfTheInput", Codes({{'a', 9}, {'b', 9}, {256, 9}}), Bytes{}, LzwEnding::InputExhausted, 16,
         1},
    };
    return cases;
}

class LzwStreamTest : public LzwTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(LzwStreamTest, DecodesTheWholeStream) {
    const StreamCase& c = GetParam();
    const auto r = Decode(c.stream, c.portion, c.chunk);
    EXPECT_EQ(r.data, c.expected);
    EXPECT_EQ(r.ending, c.ending);
    if (c.widestCode != 0) {
        EXPECT_EQ(r.widestCode, c.widestCode);
    }
    // lzwDecode, through the output area, gives the same bytes and ends the same way.
    const auto viaArea = test::DecodeThroughArea(c.stream, c.chunk);
    EXPECT_EQ(viaArea.data, c.expected);
    EXPECT_EQ(viaArea.ending, c.ending);
}

INSTANTIATE_TEST_SUITE_P(Streams, LzwStreamTest, ::testing::ValuesIn(StreamCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LzwTest, CodesOfTheExampleAreReadInOrder) {
    Bytes stream{0x41, 0x84, 0x0C, 0x04, 0x08};
    test::MemorySource source{&stream};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    ASSERT_TRUE(s);
    EXPECT_EQ(lzwGetCode(*s), 65u);
    EXPECT_EQ(lzwGetCode(*s), 66u);
    EXPECT_EQ(lzwGetCode(*s), 259u);
    EXPECT_EQ(lzwGetCode(*s), 256u);
    EXPECT_EQ(lzwClose(std::move(s)), 5u);
}

TEST_F(LzwTest, OpenStateIsTheInitialOne) {
    Bytes empty;
    test::MemorySource source{&empty};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->codeWidth, 9);
    EXPECT_EQ(s->codeMask, 511);
    EXPECT_EQ(s->oldCode, 0xFFFF);
    EXPECT_EQ(s->freeCode, 259);
    EXPECT_EQ(s->outSize, 512u);
    EXPECT_EQ(s->outIndex, 512u);
    EXPECT_EQ(s->inOffset, 0u);
    EXPECT_EQ(s->inValid, 0u);
}

TEST_F(LzwTest, PortionSmallerThanOneString) {
    CodeWriter w;
    w.Put('a', 9);
    w.Put(259, 9);  // "aa"
    w.Put(260, 9);  // "aaa"
    w.Put('b', 9);
    w.Put(256, 9);
    test::MemorySource source{&w.Data()};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    ASSERT_TRUE(s);
    std::uint8_t buffer[8];
    EXPECT_EQ(lzwRead(*s, buffer, 2), 2u);  // "a" and the first of "aa"
    EXPECT_EQ(lzwDecode(*s), 1u);           // the rest of "aa" waits, no code read
    EXPECT_EQ(lzwRead(*s, buffer, 1), 1u);
    EXPECT_EQ(lzwRead(*s, buffer, 8), 4u);  // "aaa" "b"
    EXPECT_EQ(std::string(buffer, buffer + 4), "aaab");
    EXPECT_EQ(lzwRead(*s, buffer, 8), 0u);
    EXPECT_EQ(lzwRead(*s, buffer, 8), 0u);
    EXPECT_EQ(s->totalOut, 7u);
    EXPECT_EQ(s->ending, LzwEnding::EndOfData);
}

TEST_F(LzwTest, CodeAboveFreeCodeIsGarbageAndEndsTheStream) {
    CodeWriter w;
    w.Put('a', 9);
    w.Put(300, 9);
    w.Put('b', 9);
    w.Put(256, 9);
    std::string messages;
    static std::string* sink;
    sink = &messages;
    SetLzwMessageHandler([](const char* t) { *sink += t; });
    Bytes stream = w.Data();
    test::MemorySource source{&stream};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    std::uint8_t buffer[16];
    EXPECT_EQ(lzwRead(*s, buffer, 16), 1u);
    // This system's rule: the member ends there, however often one asks again.
    EXPECT_EQ(lzwRead(*s, buffer, 16), 0u);
    EXPECT_EQ(s->ending, LzwEnding::GarbageCode);
    EXPECT_EQ(s->badCode, 300u);
    EXPECT_EQ(messages, "lzwDecode: garbage code 300\n");
}

// A damaged stream can make a dictionary entry lead back to itself (in the system
// this one replaces; here entries lead to lower ones only). Poke such an entry
// into the tables: the walk of its string stops at the dictionary's size, as a garbage
// code, and the output area stays bounded.
TEST_F(LzwTest, EntryLeadingBackToItselfIsGarbage) {
    CodeWriter w;
    w.Put('a', 9);
    w.Put('b', 9);  // defines 259 = "ab"
    w.Put(259, 9);
    w.Put(256, 9);
    Bytes stream = w.Data();
    test::MemorySource source{&stream};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    std::uint8_t buffer[64];
    EXPECT_EQ(lzwRead(*s, buffer, 2), 2u);
    s->prefix[259] = 259;
    // lzwDecode walks the prefix table.
    EXPECT_EQ(lzwDecode(*s), 0u);
    EXPECT_EQ(lzwRead(*s, buffer, 64), 0u);
    EXPECT_EQ(s->ending, LzwEnding::StringTooLong);
    EXPECT_LE(s->outSize, DictionarySize + OutputAreaStep);
}

// Strings of up to eight bytes go out as one eight-byte store when eight bytes are left of
// the portion, longer ones walk their tail first; every portion size around those bounds
// gives the same bytes.
TEST_F(LzwTest, EveryPortionSizeGivesTheSameBytes) {
    Bytes text = test::TextLike(20000, 3);
    for (std::size_t run = 1; run <= 40; ++run) text.insert(text.end(), run, std::uint8_t('a' + run % 3));
    const Bytes stream = LzwEncode(text);
    for (std::size_t portion = 1; portion <= 24; ++portion) {
        const auto r = Decode(stream, portion);
        EXPECT_TRUE(r.data == text) << portion;
        EXPECT_EQ(r.ending, LzwEnding::EndOfData) << portion;
    }
}

// The walk of a long string's tail ends on the entry of the bytes its head holds; tables
// where it does not (poked here, as no stream can make them) end the stream.
TEST_F(LzwTest, TailWalkEndingOnAWrongEntryIsGarbage) {
    // Strings of 1, 2, ..., 10 times "a": codes 'a', 259, 260, ..., each the next free one.
    const Bytes stream = LzwEncode(Bytes(55, 'a'));
    test::MemorySource source{&stream};
    auto s = lzwOpen(&source, test::MemorySource::Read);
    std::uint8_t buffer[64];
    ASSERT_EQ(lzwRead(*s, buffer, 45), 45u);  // the strings of 1 to 9 bytes
    // The string of 10 bytes walks from its last byte down to the entry of 7 bytes (264).
    s->length[264] = 2;
    EXPECT_EQ(lzwRead(*s, buffer, sizeof buffer), 0u);
    EXPECT_EQ(s->ending, LzwEnding::StringTooLong);
    EXPECT_EQ(lzwRead(*s, buffer, sizeof buffer), 0u);
}

// lzwRead decodes strings that fit straight into the caller's buffer; lzwDecode goes
// through the output area. Both give the same bytes.
TEST_F(LzwTest, ReadAndDecodeAgree) {
    for (unsigned seed = 0; seed < 6; ++seed) {
        const Bytes text = seed % 2 ? test::TextLike(150000 + seed * 20000, seed) : Bytes(70000 * seed, 'r');
        const Bytes stream = LzwEncode(text);
        test::MemorySource a{&stream}, b{&stream};
        auto viaRead = lzwOpen(&a, test::MemorySource::Read);
        auto viaDecode = lzwOpen(&b, test::MemorySource::Read);
        Bytes first(text.size() + 10);
        EXPECT_EQ(lzwRead(*viaRead, first.data(), first.size()), text.size());
        first.resize(text.size());
        Bytes second;
        while (std::size_t n = lzwDecode(*viaDecode)) {
            second.insert(second.end(), viaDecode->out.get() + viaDecode->outIndex,
                          viaDecode->out.get() + viaDecode->outIndex + n);
            viaDecode->outIndex += n;
        }
        EXPECT_TRUE(first == text) << seed;
        EXPECT_TRUE(second == text) << seed;
    }
}

}  // namespace
}  // namespace install::bunch
