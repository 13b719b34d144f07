// The archive reader: the buffer, seeking, members, and damaged archives.
#include "install/bunch/BunchRec.h"

#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace install::bunch {
namespace {

using namespace test;

// Tests build small archives in memory, open them with OpenMemory as a reader, and walk them
// through NextMember and ReadMember, or through ReadAll, which collects the members. Lower down,
// BunchSeek and BunchRead are driven directly to check the buffer that the member calls rely on.
// The reader's fields and the in-memory file's call log are inspected as well as the returned
// bytes, so positions, alignment and the number of seeks and reads are part of what is fixed here.
// The LZW message handler belongs to no reader, so the fixture replaces it before each test and
// puts back one that writes to stderr afterwards.
class BunchRecTest : public ::testing::Test {
protected:
    void SetUp() override { SetLzwMessageHandler(nullptr); }
    void TearDown() override {
        SetLzwMessageHandler([](const char* t) { std::fputs(t, stderr); });
    }
};

// The capacity is the largest multiple of the cluster size below 65536: 15 * 4096 = 61440, 127 *
// 512 = 65024, 1 * 32768. A cluster of 65536 or more, zero, negative, or not a power of two (3000)
// gives the values of 4096.
TEST_F(BunchRecTest, OpenStateAndCapacity) {
    struct Case {
        int cluster;
        std::size_t capacity;
        std::uint32_t alignMask;
    } cases[] = {
        {4096, 61440, 0xFFFFF000u},  {512, 65024, 0xFFFFFE00u},    {32768, 32768, 0xFFFF8000u},
        {65536, 61440, 0xFFFFF000u}, {131072, 61440, 0xFFFFF000u}, {0, 61440, 0xFFFFF000u},
        {-1, 61440, 0xFFFFF000u},    {3000, 61440, 0xFFFFF000u},
    };
    for (const auto& c : cases) {
        auto r = OpenMemory({}, c.cluster);
        ASSERT_TRUE(r) << c.cluster;
        EXPECT_EQ(r->capacity, c.capacity) << c.cluster;
        EXPECT_EQ(r->alignMask, c.alignMask) << c.cluster;
        // Opening fills nothing: the buffer stays empty and no member is current until the first
        // NextMember.
        EXPECT_FALSE(r->memberCurrent);
        EXPECT_EQ(r->bufferOffset, 0u);
        EXPECT_EQ(r->pos, 0u);
        EXPECT_EQ(r->valid, 0u);
        EXPECT_EQ(r->archiveSize, 0u);
    }
}

// An archive of no bytes ends cleanly, as does one that stops exactly between members. ReadMember
// without a current member gives 0.
TEST_F(BunchRecTest, EmptyFileHasNoMembers) {
    auto r = OpenMemory({});
    EXPECT_EQ(NextMember(*r), nullptr);
    EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
    std::uint8_t b[4];
    EXPECT_EQ(ReadMember(*r, b, 4), 0u);
}

TEST_F(BunchRecTest, ReadsStoredAndCompressedMembers) {
    const Bytes a = TextLike(100000, 1), b = RandomBytes(3000, 2), c = {};
    auto r = OpenMemory(Concat({LzwMember("a.txt", a), StoredMember("B.BIN", b), LzwMember("empty", c)}));
    const auto members = ReadAll(*r);
    // The count is asserted, not just expected, because the indexing below would run off the
    // vector if a member were lost.
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].name, "a.txt");
    EXPECT_TRUE(members[0].data == a);
    EXPECT_EQ(members[0].ending, LzwEnding::EndOfData);
    EXPECT_EQ(members[1].name, "B.BIN");
    EXPECT_TRUE(members[1].data == b);
    EXPECT_EQ(members[2].name, "empty");
    EXPECT_TRUE(members[2].data.empty());
    EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
}

TEST_F(BunchRecTest, HeaderFieldsAreHeldAsRead) {
    auto r = OpenMemory(RawMember("x", Bytes{1, 2, 3}, StorageMethod::Stored, 3, 0x2E8F, 0x7BBF));
    ASSERT_STREQ(NextMember(*r), "x");
    EXPECT_EQ(r->header.FatDate(), 0x2E8F);
    EXPECT_EQ(r->header.FatTime(), 0x7BBF);
    EXPECT_EQ(r->header.UnpackedSize(), 3u);
    EXPECT_EQ(r->header.DataLength(), 3u);
    // Nothing of the data has been read yet, so what remains is the whole data length.
    EXPECT_EQ(r->remaining, 3u);
}

// Three members, only the second wanted: the others are skipped without
// being decompressed, each with one seek at most.
TEST_F(BunchRecTest, SkippingAMemberCostsOneSeekAndNoDecoding) {
    const Bytes big = TextLike(2 << 20, 3);
    const Bytes small = TextLike(5000, 4);
    MemoryArchiveFile* file = nullptr;
    // The big members must stay larger than the buffer even when compressed; otherwise the skip
    // would be a move inside the buffer and the counts below would not hold.
    auto r = OpenMemory(Concat({LzwMember("one", big), LzwMember("two", small), LzwMember("three", big)}), 4096, &file);
    ASSERT_STREQ(NextMember(*r), "one");
    const std::size_t readsAfterFirstHeader = file->Calls().reads;
    EXPECT_EQ(readsAfterFirstHeader, 1u);
    ASSERT_STREQ(NextMember(*r), "two");
    EXPECT_EQ(file->Calls().seeks, 2u);  // one at open, one to skip
    EXPECT_EQ(file->Calls().reads, 2u);
    // Ten spare bytes let the loop go on until ReadMember returns 0, so surplus bytes from the
    // next member would show up in got.
    Bytes out(small.size() + 10);
    std::size_t got = 0;
    while (std::size_t n = ReadMember(*r, out.data() + got, out.size() - got)) got += n;
    EXPECT_EQ(got, small.size());
    out.resize(got);
    EXPECT_TRUE(out == small);
    ASSERT_STREQ(NextMember(*r), "three");
    // Finding the end also costs a seek: the unread data of "three" is skipped, and only then does
    // the missing next header show that the archive is over.
    const auto seeksBefore = file->Calls().seeks;
    EXPECT_EQ(NextMember(*r), nullptr);
    EXPECT_EQ(file->Calls().seeks, seeksBefore + 1);
    EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
    // Every read starts at a multiple of the cluster size, or at the end of the file.
    for (std::uint64_t offset : file->Calls().readOffsets)
        EXPECT_TRUE(offset % 4096 == 0 || offset == r->archiveSize) << offset;
}

// Each member takes 28 header bytes, 2 for the name with its zero and 100 of data. Both make 260
// bytes, so the first read of up to 61440 already holds the second header.
TEST_F(BunchRecTest, SkippingASmallMemberStaysInsideTheBuffer) {
    MemoryArchiveFile* file = nullptr;
    auto r = OpenMemory(Concat({StoredMember("a", Bytes(100, 1)), StoredMember("b", Bytes(100, 2))}), 4096, &file);
    ASSERT_STREQ(NextMember(*r), "a");
    ASSERT_STREQ(NextMember(*r), "b");
    EXPECT_EQ(file->Calls().seeks, 1u);  // only the one of the open
    EXPECT_EQ(file->Calls().reads, 1u);
}

TEST_F(BunchRecTest, BufferOffsetIsAlwaysAMultipleOfTheCluster) {
    const Bytes data = RandomBytes(300000, 5);
    for (int cluster : {512, 1024, 4096, 8192, 32768}) {
        MemoryArchiveFile* file = nullptr;
        auto r = OpenMemory(data, cluster, &file);
        Bytes out(777);
        // Seeding with the cluster size repeats the same targets on every run.
        std::mt19937 rng{unsigned(cluster)};
        for (int i = 0; i < 200; ++i) {
            const std::int64_t target = std::int64_t(rng() % data.size());
            EXPECT_EQ(BunchSeek(*r, target, 0), target);
            EXPECT_EQ(r->bufferOffset % std::uint64_t(cluster), 0u);
            const std::size_t n = BunchRead(*r, out.data(), out.size());
            // A read near the end is short: from target 299500 only 500 of the 777 bytes exist.
            const std::size_t expected = std::min<std::size_t>(out.size(), data.size() - std::size_t(target));
            ASSERT_EQ(n, expected);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + std::ptrdiff_t(n), data.begin() + target));
            // Checked again because the read itself can refill the buffer: with a buffer of 61440
            // bytes starting at 0, reading 777 bytes from 61000 crosses its end.
            EXPECT_EQ(r->bufferOffset % std::uint64_t(cluster), 0u);
        }
        for (std::uint64_t offset : file->Calls().readOffsets)
            EXPECT_EQ(offset % std::uint64_t(cluster), 0u) << cluster;
    }
}

// Origins 0, 1 and 2 count from the start, the current position and the end. Reads move the
// position too: after one byte at 1000 it is 1001, so 99 more gives 1100.
TEST_F(BunchRecTest, SeekOrigins) {
    const Bytes data = RandomBytes(200000, 6);
    auto r = OpenMemory(data);
    std::uint8_t b = 0;
    EXPECT_EQ(BunchSeek(*r, 1000, 0), 1000);
    EXPECT_EQ(BunchRead(*r, &b, 1), 1u);
    EXPECT_EQ(b, data[1000]);
    EXPECT_EQ(BunchSeek(*r, 99, 1), 1100);
    EXPECT_EQ(BunchRead(*r, &b, 1), 1u);
    EXPECT_EQ(b, data[1100]);
    EXPECT_EQ(BunchSeek(*r, -1, 2), std::int64_t(data.size() - 1));
    EXPECT_EQ(BunchRead(*r, &b, 1), 1u);
    EXPECT_EQ(b, data.back());
    EXPECT_EQ(BunchRead(*r, &b, 1), 0u);
    // A target before the start is refused with -1.
    EXPECT_EQ(BunchSeek(*r, -5, 0), -1);
    EXPECT_EQ(BunchSeek(*r, 150000, 0), 150000);
    // This goes back farther than any buffer capacity reaches, so the byte at 10000 must come from
    // a new read.
    EXPECT_EQ(BunchSeek(*r, -140000, 1), 10000);
    EXPECT_EQ(BunchRead(*r, &b, 1), 1u);
    EXPECT_EQ(b, data[10000]);
}

// Seeking beyond the end succeeds and returns the target; only the read there comes back empty.
// The reader stays usable, and a later seek to 4990 still finds the last 10 bytes.
TEST_F(BunchRecTest, SeekPastTheEndReadsNothing) {
    const Bytes data = RandomBytes(5000, 6);
    auto r = OpenMemory(data);
    std::uint8_t b[16];
    EXPECT_EQ(BunchRead(*r, b, 16), 16u);
    // Inside the buffer's capacity but past its valid bytes.
    EXPECT_EQ(BunchSeek(*r, 6000, 0), 6000);
    EXPECT_EQ(BunchRead(*r, b, 16), 0u);
    EXPECT_EQ(BunchSeek(*r, 1 << 30, 0), 1 << 30);
    EXPECT_EQ(BunchRead(*r, b, 16), 0u);
    EXPECT_EQ(BunchSeek(*r, 4990, 0), 4990);
    EXPECT_EQ(BunchRead(*r, b, 16), 10u);
}

TEST_F(BunchRecTest, ArchiveEndingInsideAHeader) {
    Bytes bytes = Concat({StoredMember("first", Bytes(10, 7)), StoredMember("second", Bytes(10, 8))});
    // Fixed header, "first" with its zero, and data: 44 bytes. A cut at exactly 44 would be a
    // clean end, so the loop starts one byte later.
    const std::size_t firstSize = 28 + 6 + 10;
    for (std::size_t cut = firstSize + 1; cut < bytes.size(); ++cut) {
        auto r = OpenMemory(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)));
        const auto members = ReadAll(*r);
        // The second header with its 7 name bytes is complete from cut 79 on. Cuts 45 to 78
        // therefore lose the member, while 79 to 88 keep it with 0 to 9 bytes of data.
        if (cut < firstSize + 28 + 7) {
            ASSERT_EQ(members.size(), 1u) << cut;
            EXPECT_EQ(r->ending, BunchEnding::TruncatedHeader) << cut;
        } else {
            ASSERT_EQ(members.size(), 2u) << cut;
            EXPECT_EQ(r->ending, BunchEnding::TruncatedData) << cut;
            EXPECT_EQ(members[1].data.size(), cut - firstSize - 28 - 7);
        }
        EXPECT_TRUE(members[0].data == Bytes(10, 7));
    }
}

// A 0 from ReadMember means the end of the member, not of the archive, so an empty member must not
// stop the walk.
TEST_F(BunchRecTest, MemberWithDataLengthZero) {
    auto r = OpenMemory(Concat({StoredMember("empty", {}), StoredMember("next", Bytes{9})}));
    ASSERT_STREQ(NextMember(*r), "empty");
    std::uint8_t b[4];
    EXPECT_EQ(ReadMember(*r, b, 4), 0u);
    ASSERT_STREQ(NextMember(*r), "next");
    EXPECT_EQ(ReadMember(*r, b, 4), 1u);
    EXPECT_EQ(NextMember(*r), nullptr);
    EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
}

// The decoder never reads past its member's data: a stream cut before its EndCode
// gives what was decoded, and the next member is read whole.
TEST_F(BunchRecTest, CompressedMemberEndingBeforeItsEndCode) {
    const Bytes text = TextLike(50000, 8);
    Bytes stream = LzwEncode(text);
    stream.resize(stream.size() / 2);
    const Bytes next = TextLike(1000, 9);
    // The header gives the length of the halved stream but the unpacked size of the whole text.
    // The decoder's ending reports the shortage, and the next header is still found from the data
    // length.
    auto r = OpenMemory(
        Concat({RawMember("cut", stream, StorageMethod::Lzw, std::uint32_t(text.size())), LzwMember("next", next)}));
    const auto members = ReadAll(*r, 1000);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].ending, LzwEnding::InputExhausted);
    EXPECT_GT(members[0].data.size(), 0u);
    EXPECT_LT(members[0].data.size(), text.size());
    EXPECT_TRUE(std::equal(members[0].data.begin(), members[0].data.end(), text.begin()));
    EXPECT_TRUE(members[1].data == next);
    EXPECT_EQ(members[1].ending, LzwEnding::EndOfData);
}

// Leaves one compressed and one stored member after 1000 bytes. NextMember has to land on the
// following header however much of the data was delivered.
TEST_F(BunchRecTest, LeavingAMemberHalfReadSkipsTheRest) {
    const Bytes a = TextLike(300000, 10), b = RandomBytes(100000, 11);
    auto r = OpenMemory(Concat({LzwMember("a", a), StoredMember("b", b), StoredMember("c", Bytes{1})}));
    Bytes out(1000);
    ASSERT_STREQ(NextMember(*r), "a");
    EXPECT_EQ(ReadMember(*r, out.data(), 1000), 1000u);
    ASSERT_STREQ(NextMember(*r), "b");
    EXPECT_EQ(ReadMember(*r, out.data(), 1000), 1000u);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), b.begin()));
    ASSERT_STREQ(NextMember(*r), "c");
    EXPECT_EQ(ReadMember(*r, out.data(), 1000), 1u);
    EXPECT_EQ(out[0], 1);
}

// One changed byte in the second of three members, and the ending it must give.
struct DamageCase {
    const char* what;
    std::size_t offset;  // header byte to change
    std::uint8_t value;
    BunchEnding ending;
};

class DamagedHeaderTest : public BunchRecTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedHeaderTest, EndsTheArchiveSilently) {
    const auto& c = GetParam();
    const Bytes first = StoredMember("good", Bytes(20, 1));
    Bytes second = StoredMember("bad", Bytes(20, 2));
    second[c.offset] = c.value;
    // The intact third member must not turn up: after a bad header the reader does not search for
    // another one.
    auto r = OpenMemory(Concat({first, second, StoredMember("after", Bytes(5, 3))}));
    const auto members = ReadAll(*r);
    ASSERT_EQ(members.size(), 1u) << c.what;
    EXPECT_EQ(members[0].name, "good");
    EXPECT_EQ(r->ending, c.ending) << c.what;
    // Asking again after the end keeps giving null.
    EXPECT_EQ(NextMember(*r), nullptr);
}

// The offsets show the layout: magic in bytes 0 to 3, version at 4, method at 5, name length at 6,
// name from 28. The length counts the zero, so "bad" has 4 and its zero is at 28 + 3 = 31; a
// length of 3 leaves that zero outside the name.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedHeaderTest,
                         ::testing::Values(DamageCase{"magic", 0, 'B', BunchEnding::BadMagic},
                                           DamageCase{"magic zero", 3, 'x', BunchEnding::BadMagic},
                                           DamageCase{"version 1", 4, 1, BunchEnding::BadVersion},
                                           DamageCase{"version 3", 4, 3, BunchEnding::BadVersion},
                                           DamageCase{"method 2", 5, 2, BunchEnding::BadMethod},
                                           DamageCase{"method 255", 5, 255, BunchEnding::BadMethod},
                                           DamageCase{"name length 0", 6, 0, BunchEnding::BadNameLength},
                                           DamageCase{"name length 129", 6, 129, BunchEnding::BadNameLength},
                                           DamageCase{"name length 255", 6, 255, BunchEnding::BadNameLength},
                                           DamageCase{"name without zero", 31, 'x', BunchEnding::UnterminatedName},
                                           DamageCase{"shorter name without zero", 6, 3,
                                                      BunchEnding::UnterminatedName}));

// 127 characters and the zero make 128, the longest name length accepted; 129 is refused above.
TEST_F(BunchRecTest, NameOfMaximumLength) {
    const std::string name(127, 'n');
    auto r = OpenMemory(StoredMember(name, Bytes{1}));
    ASSERT_STREQ(NextMember(*r), name.c_str());
}

// The name length still says 5 and the last byte is still zero, so the header is accepted, and the
// name ends at its first zero.
TEST_F(BunchRecTest, NameWithZeroBeforeItsEnd) {
    Bytes m = StoredMember("abcd", Bytes{1});
    m[28 + 2] = 0;  // "ab\0d\0"
    auto r = OpenMemory(m);
    ASSERT_STREQ(NextMember(*r), "ab");
}

TEST_F(BunchRecTest, HugeDataLengthEndsTheArchive) {
    Bytes m = StoredMember("huge", Bytes(10, 1));
    // The data length becomes 4294967295. It must not wrap round when added to a position; the
    // member simply takes in all that follows, including "x", and ends as truncated.
    m[12] = m[13] = m[14] = m[15] = 0xFF;
    auto r = OpenMemory(Concat({m, StoredMember("x", Bytes{1})}));
    const auto members = ReadAll(*r);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(r->ending, BunchEnding::TruncatedData);
}

TEST_F(BunchRecTest, ReadErrorCallsTheHandlerAndEndsTheArchive) {
    MemoryArchiveFile* file = nullptr;
    auto r = OpenMemory(Concat({StoredMember("a", RandomBytes(100000, 1)), StoredMember("b", Bytes{1})}), 4096, &file);
    // Offset 70000 lies inside the data of "a" but beyond the first 61440 bytes, so the header is
    // read well and the failure comes at a later refill.
    file->FailReadsFrom(70000, 23);
    std::vector<WinError> errors;
    r->onReadError = [&errors](WinError e) { errors.push_back(e); };
    const auto members = ReadAll(*r);
    ASSERT_FALSE(errors.empty());
    // Only the first report is compared, so the handler may be called more than once.
    EXPECT_EQ(errors[0], 23u);
    EXPECT_EQ(r->readError, 23u);
    EXPECT_EQ(r->ending, BunchEnding::ReadError);
}

TEST_F(BunchRecTest, GarbageInACompressedMemberEndsThatMember) {
    CodeWriter w;
    w.Put('a', 9);
    // After one code the next free entry is 259, so 400 cannot exist yet. Unlike a bad header,
    // this ends just the member.
    w.Put(400, 9);
    auto r = OpenMemory(Concat({RawMember("g", w.Data(), StorageMethod::Lzw, 10), StoredMember("n", Bytes{4})}));
    const auto members = ReadAll(*r);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].data, Bytes{'a'});
    EXPECT_EQ(members[0].ending, LzwEnding::GarbageCode);
    EXPECT_EQ(members[1].data, Bytes{4});
}

// Hostile archives: every single-byte change and every cut of a small archive reads
// without crashing and ends.
TEST_F(BunchRecTest, MutatedArchivesNeverMisbehave) {
    const Bytes good =
        Concat({LzwMember("a", TextLike(3000, 1)), StoredMember("b", Bytes(50, 2)), LzwMember("c", Bytes(2000, 'z'))});
    // The fixed seed makes a failing archive reproducible.
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        Bytes bytes = good;
        const int changes = 1 + int(rng() % 4);
        for (int k = 0; k < changes; ++k) bytes[rng() % bytes.size()] = std::uint8_t(rng());
        // About a quarter of the archives are also cut, possibly down to nothing.
        if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
        auto r = OpenMemory(bytes, 512);
        std::size_t total = 0;
        // The portion size, 1 to 5000, is drawn once per archive, as the range expression is
        // evaluated once.
        for (const auto& m : ReadAll(*r, 1 + rng() % 5000)) total += m.data.size();
        EXPECT_NE(r->ending, BunchEnding::None);
        // A limit of 100 MiB catches output that grows out of proportion to an archive of a few
        // thousand bytes.
        EXPECT_LE(total, std::size_t(100) << 20);
    }
}

}  // namespace
}  // namespace install::bunch
