// Round trips through the LZW encoder and decoder, and the encoder's stream rules.
#include "install/bunch/LzwEncoder.h"

#include "LzwTestSupport.h"

#include <gtest/gtest.h>

namespace install::bunch {
namespace {

using test::Bytes;
using test::Decode;

// Data is encoded with LzwEncode, decoded again in reads of a given portion size, and compared,
// with the stream required to end at its EndCode. Most tests vary the size, content or portion to
// reach code widening, dictionary resets and strings split between reads. Others fix exact bytes,
// check that writing in pieces changes nothing, or look at the decoder's position after the last
// code.
void ExpectRoundTrip(const Bytes& data, std::size_t portion = 65536) {
    const Bytes stream = LzwEncode(data);
    const auto r = Decode(stream, portion);
    ASSERT_EQ(r.ending, LzwEnding::EndOfData);
    ASSERT_EQ(r.data.size(), data.size());
    EXPECT_TRUE(r.data == data);
}

TEST(LzwEncoderTest, EmptyDataIsJustEndCode) {
    const Bytes stream = LzwEncode({});
    EXPECT_EQ(stream, (Bytes{0x00, 0x01}));  // 256 in 9 bits, padded with zero bits
    ExpectRoundTrip({});
}

TEST(LzwEncoderTest, KnownAnswersAreWhatTheEncoderWrites) {
    // "ABAB" becomes 65, 66, 259, 256 at 9 bits each, lowest bit first: 36 bits in 5 bytes. In
    // "AAA" the code 259 is sent while it is still being defined.
    EXPECT_EQ(LzwEncode(test::ToBytes("ABAB")), (Bytes{0x41, 0x84, 0x0C, 0x04, 0x08}));
    EXPECT_EQ(LzwEncode(test::ToBytes("AAA")), (Bytes{0x41, 0x06, 0x02, 0x04}));
}

// 254 codes fill the entries up to 511, so data that hardly compresses needs 10-bit codes near the
// top of this range.
TEST(LzwEncoderTest, SmallSizes) {
    for (std::size_t n = 0; n <= 300; ++n) {
        ExpectRoundTrip(test::RandomBytes(n, unsigned(n), 4));
        ExpectRoundTrip(test::RandomBytes(n, unsigned(n)));
    }
}

TEST(LzwEncoderTest, SizesAroundBoundaries) {
    for (std::size_t n : {511u, 512u, 513u, 1023u, 1024u, 1025u, 4095u, 4096u, 4097u, 65535u, 65536u, 65537u}) {
        ExpectRoundTrip(test::RandomBytes(n, 7));
        ExpectRoundTrip(test::TextLike(n, 7));
        ExpectRoundTrip(Bytes(n, 0x55));
    }
}

TEST(LzwEncoderTest, LongRunsMakeStringsLongerThan512Bytes) {
    // Strings grow by one byte per code, and 1 + 2 + ... + 774 is 299925, so the last ones pass
    // 512 bytes.
    const Bytes run(300000, 'a');
    const Bytes stream = LzwEncode(run);
    EXPECT_LT(stream.size(), 2000u);
    ExpectRoundTrip(run);
    ExpectRoundTrip(run, 1);
    ExpectRoundTrip(run, 777);
}

TEST(LzwEncoderTest, RandomDataWidensToFourteenBitsAndResets) {
    // Random bytes seldom repeat long strings, so the dictionary, at most 16384 codes at 14 bits,
    // fills many times.
    const Bytes data = test::RandomBytes(1 << 20, 3);
    const auto r = Decode(LzwEncode(data));
    EXPECT_EQ(r.ending, LzwEnding::EndOfData);
    EXPECT_EQ(r.widestCode, 14);
    EXPECT_GE(r.resets, 10);
    EXPECT_TRUE(r.data == data);
}

TEST(LzwEncoderTest, TextWidensAndResets) {
    const Bytes data = test::TextLike(3 << 20, 5);
    const Bytes stream = LzwEncode(data);
    EXPECT_LT(stream.size(), data.size() / 2);
    const auto r = Decode(stream, 4093);
    EXPECT_EQ(r.widestCode, 14);
    EXPECT_GE(r.resets, 1);
    EXPECT_TRUE(r.data == data);
}

TEST(LzwEncoderTest, WritesInPiecesGiveTheSameStream) {
    const Bytes data = test::TextLike(200000, 9);
    Bytes pieces;
    LzwEncoder encoder(pieces);
    std::size_t at = 0;
    // The steps run 1, 4, 13, 40, 121, 364, 93 and so on; the added 1 keeps them above zero, so
    // the loop advances.
    for (std::size_t step = 1; at < data.size(); step = step * 3 % 1000 + 1) {
        const std::size_t n = std::min(step, data.size() - at);
        encoder.Write(std::span(data).subspan(at, n));
        at += n;
    }
    // The stream is complete only after Finish.
    encoder.Finish();
    EXPECT_EQ(pieces, LzwEncode(data));
}

TEST(LzwEncoderTest, StreamEndsOnAByteBoundaryWithZeroBits) {
    for (std::size_t n : {1u, 2u, 3u, 10u, 1000u}) {
        const Bytes stream = LzwEncode(test::RandomBytes(n, 11));
        // Decoding the stream consumes every byte: nothing follows the padding.
        test::MemorySource source{&stream};
        auto s = lzwOpen(&source, test::MemorySource::Read);
        // One byte more than the data makes the decoder go on to the EndCode instead of stopping
        // at a full buffer.
        Bytes out(n + 1);
        EXPECT_EQ(lzwRead(*s, out.data(), out.size()), n);
        EXPECT_EQ(s->ending, LzwEnding::EndOfData);
        // A partly used last byte counts as consumed. For 36 bits, inOffset is 4 and inBit 4,
        // which accounts for 5 bytes; the shift below then looks at the unused high bits.
        EXPECT_EQ(s->inOffset + (s->inBit ? 1 : 0), s->inValid);
        if (s->inBit != 0) {
            EXPECT_EQ(stream.back() >> s->inBit, 0);
        }
    }
}

TEST(LzwEncoderTest, ManyMixedInputs) {
    for (unsigned seed = 0; seed < 40; ++seed) {
        std::mt19937 rng(seed);
        const std::size_t n = rng() % 200000;
        // The runs added below are at most 999 bytes and start only where 1000 more fit, so they
        // stay inside the data.
        Bytes data = seed % 2 ? test::TextLike(n, seed) : test::RandomBytes(n, seed, 1 + int(rng() % 256));
        // Sprinkle runs.
        for (std::size_t i = 0; i + 1000 < data.size(); i += 1 + rng() % 50000)
            std::fill(data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + rng() % 1000), data[i]);
        ExpectRoundTrip(data, 1 + rng() % 20000);
    }
}

}  // namespace
}  // namespace install::bunch
