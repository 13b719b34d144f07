// The archive writer: what it writes reads back, and its choice of storage.
#include "install/bunch/BunchWriter.h"

#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace install::bunch {
namespace {

using namespace test;

// Members are added through a BunchWriter to a file in memory, whose bytes are then opened with
// the archive reader and compared. AddMember appends in call order and returns the chosen method
// and data length, or an error. LZW is used only where it makes the data smaller, and the third
// argument forces plain storage. The bytes are read straight after the last AddMember, with no
// closing call between.
TEST(BunchWriterTest, WritesMembersThatReadBack) {
    MemoryArchiveFile file;
    BunchWriter writer(file);
    const Bytes text = TextLike(100000, 1), random = RandomBytes(5000, 2);
    auto a = writer.AddMember({"readme.txt", 0x2E8F, 0x7BBF}, text, false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->method, StorageMethod::Lzw);
    EXPECT_LT(a->dataLength, text.size());
    auto b = writer.AddMember({"data.bin"}, random, false);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->method, StorageMethod::Stored);  // compressing would make it larger
    EXPECT_EQ(b->dataLength, random.size());
    // The same text as the first member, so only the flag explains the different method.
    auto c = writer.AddMember({"plain.txt"}, text, true);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->method, StorageMethod::Stored);
    // Even an empty LZW stream takes two bytes for its EndCode, so storing nothing is smaller.
    auto d = writer.AddMember({"empty"}, {}, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->method, StorageMethod::Stored);
    EXPECT_EQ(d->dataLength, 0u);

    auto r = OpenMemory(file.Bytes());
    const auto members = ReadAll(*r);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_EQ(members[0].name, "readme.txt");
    EXPECT_EQ(members[0].header.Method(), 1);
    EXPECT_EQ(members[0].header.FatDate(), 0x2E8F);
    EXPECT_EQ(members[0].header.FatTime(), 0x7BBF);
    EXPECT_EQ(members[0].header.UnpackedSize(), text.size());
    EXPECT_TRUE(members[0].data == text);
    EXPECT_TRUE(members[1].data == random);
    EXPECT_EQ(members[1].header.Method(), 0);
    EXPECT_TRUE(members[2].data == text);
    EXPECT_TRUE(members[3].data.empty());
    EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
}

TEST(BunchWriterTest, RefusesNamesThatExtractionWouldRefuse) {
    MemoryArchiveFile file;
    BunchWriter writer(file);
    // The explicit length 3 keeps the zero inside "a\0b"; without it the string would be just "a".
    const std::vector<std::string> names = {
        "", ".", "..", "a/b", "a\\b", "C:x", std::string(128, 'x'), std::string("a\0b", 3)};
    for (const std::string& name : names)
        EXPECT_EQ(writer.AddMember({name}, Bytes{1}, false).Error(), platform::kernel::ERROR_INVALID_NAME) << name;
    // A refused name leaves no partial header behind, and the same writer still accepts a good
    // one.
    EXPECT_TRUE(file.Bytes().empty());
    EXPECT_TRUE(writer.AddMember({std::string(127, 'x')}, Bytes{1}, false));
}

TEST(BunchWriterTest, ManySizesRoundTripThroughAnArchive) {
    MemoryArchiveFile file;
    BunchWriter writer(file);
    std::vector<Bytes> contents;
    // Sizes lie on and beside 512, 4096 and the 61440-byte buffer.
    for (std::size_t n : {0u, 1u, 2u, 100u, 511u, 512u, 513u, 4096u, 61439u, 61440u, 61441u, 200000u}) {
        contents.push_back(TextLike(n, unsigned(n)));
        contents.push_back(RandomBytes(n, unsigned(n)));
        contents.push_back(Bytes(n, 'q'));
    }
    // Every fifth member is stored by force; with three kinds of content per size, this falls on
    // each kind in turn.
    for (std::size_t i = 0; i < contents.size(); ++i)
        ASSERT_TRUE(writer.AddMember({"m" + std::to_string(i)}, contents[i], i % 5 == 4));
    for (int cluster : {512, 4096, 32768}) {
        auto r = OpenMemory(file.Bytes(), cluster);
        // The portions come to 513, 4097 and 4769 bytes, so reads do not line up with clusters.
        const auto members = ReadAll(*r, 1 + std::size_t(cluster) % 7000);
        ASSERT_EQ(members.size(), contents.size());
        for (std::size_t i = 0; i < contents.size(); ++i) {
            EXPECT_EQ(members[i].name, "m" + std::to_string(i));
            EXPECT_TRUE(members[i].data == contents[i]) << i;
        }
        EXPECT_EQ(r->ending, BunchEnding::EndOfArchive);
    }
}

}  // namespace
}  // namespace install::bunch
