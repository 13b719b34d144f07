// The FAT reader on images made byte by byte: what it reads, and every kind of damage
// ending with the error of the file concerned.
#include "platform/diskimage/FatImage.h"

#include "tests/support/FatImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace platform::diskimage::test {
namespace {

using test_support::FatImageBuilder;

using kernel::ERROR_FILE_CORRUPT;
using kernel::ERROR_NOT_DOS_DISK;
using kernel::ERROR_SECTOR_NOT_FOUND;
using kernel::ERROR_SUCCESS;

// Every file of the image by path ("SUB/A.TXT") with its content or its error, walked as
// the drive's cache is made: depth first, directories whose reading fails listed too.
std::map<std::string, std::string> ReadAll(const std::vector<std::uint8_t>& bytes) {
    MemoryImageBytes image(bytes);
    auto fat = FatImage::Open(image);
    // ASSERT_TRUE returns nothing and so cannot stand in a function with a result. A failed open
    // is recorded here, and the check below returns an empty map before the missing image is used.
    EXPECT_TRUE(fat.Ok()) << fat.Error();
    std::map<std::string, std::string> files;
    if (!fat) return files;
    // A std::function held by name, because the lambda has to call itself for subdirectories. It
    // captures by reference, so all levels fill the same map and read through the same FatImage,
    // which lets damage that spans several files show up.
    std::function<void(const FatEntry*, const std::string&)> walk = [&](const FatEntry* directory,
                                                                        const std::string& prefix) {
        auto entries = (*fat)->ReadDirectory(directory);
        if (!entries) {
            // The prefix of a subdirectory ends in a slash, so a directory that fails appears as
            // "SUB/AGAIN/" and cannot be taken for a file. One that can be read gets no key of its
            // own, only its files do.
            files[prefix] = "error " + std::to_string(entries.Error());
            return;
        }
        for (const FatEntry& entry : *entries) {
            if (entry.IsDirectory()) {
                walk(&entry, prefix + entry.name + "/");
                continue;
            }
            std::string content;
            // The content arrives in pieces and is put together here. When the read ends with an
            // error, the pieces already collected are dropped and the map holds only the error, so
            // a test never accepts half a file.
            const WinError error = (*fat)->ReadFile(entry, [&](const char* data, std::size_t size) {
                content.append(data, size);
                return true;
            });
            files[prefix + entry.name] = error == ERROR_SUCCESS ? content : "error " + std::to_string(error);
        }
    };
    walk(nullptr, "");
    return files;
}

TEST(FatImage, ReadsTheTreeWithLongNamesAndLabel) {
    FatImageBuilder builder;
    builder.SetBootLabel("BOOTLABEL", 0x12345678);
    builder.SetRootLabel("DISK 2");
    builder.AddFile(0, "ONE.TXT", "one");
    const std::string big(1300, 'b');  // three clusters
    builder.AddFile(0, "BIG.BIN", big, 0x21);
    builder.AddLongNamedFile(0, "Read Me First.txt", "README~1.TXT", "long");
    const std::uint32_t sub = builder.AddDirectory(0, "SUB");
    builder.AddFile(sub, "INNER.DLL", "inner");
    builder.AddFile(0, "EMPTY.TXT", "");

    MemoryImageBytes image(builder.Bytes());
    auto fat = FatImage::Open(image);
    ASSERT_TRUE(fat.Ok());
    EXPECT_EQ((*fat)->Volume().label, "DISK 2");  // the root's entry wins over the boot sector
    EXPECT_EQ((*fat)->Volume().serialNumber, 0x12345678u);
    // 95 clusters are far below the 4085 at which FAT16 begins, so the entries are 12 bits wide.
    EXPECT_EQ((*fat)->Volume().fatBits, 12);
    EXPECT_EQ((*fat)->Volume().bytesPerSector, 512u);
    EXPECT_EQ((*fat)->Volume().sectorsPerCluster, 1u);
    EXPECT_EQ((*fat)->Volume().totalClusters, 95u);

    auto root = (*fat)->ReadDirectory(nullptr);
    ASSERT_TRUE(root.Ok());
    // Three files in the root, the long-named one included, SUB and the empty file make five. The
    // label's entry and the extra entry that carries the long name must not be counted. The
    // indexes below rely on entries coming back in the order they were added.
    ASSERT_EQ(root->size(), 5u);
    EXPECT_EQ((*root)[1].name, "BIG.BIN");
    EXPECT_EQ((*root)[1].attributes, 0x21);
    // FAT times carry no time zone. The expected value takes the stored time as UTC, so the result
    // must not depend on the zone of the host.
    EXPECT_EQ((*root)[1].writeTime, 866464200);  // 1997-06-16 12:30:00 UTC
    EXPECT_EQ((*root)[2].name, "Read Me First.txt");
    EXPECT_EQ((*root)[2].shortName, "README~1.TXT");

    const std::map<std::string, std::string> expected = {{"ONE.TXT", "one"},
                                                         {"BIG.BIN", big},
                                                         {"Read Me First.txt", "long"},
                                                         {"SUB/INNER.DLL", "inner"},
                                                         {"EMPTY.TXT", ""}};
    EXPECT_EQ(ReadAll(builder.Bytes()), expected);
}

TEST(FatImage, BootSectorLabelWithoutRootEntry) {
    FatImageBuilder builder;
    builder.SetBootLabel("INSTALL_1", 7);
    MemoryImageBytes image(builder.Bytes());
    auto fat = FatImage::Open(image);
    ASSERT_TRUE(fat.Ok());
    EXPECT_EQ((*fat)->Volume().label, "INSTALL_1");
}

TEST(FatImage, LongNameWithWrongChecksumFallsBackToShortName) {
    FatImageBuilder builder;
    builder.AddLongNamedFile(0, "Long Name.txt", "LONGNA~1.TXT", "x");
    // The root directory starts at sector 3, and byte 13 of a long name entry is its checksum.
    // "Long Name.txt" has exactly 13 characters, which fit one such entry, so that entry is the
    // first of the root; a longer name would take more. Flipping all bits gives a wrong checksum
    // whatever the right one was.
    builder.Bytes()[3 * 512 + 13] ^= 0xFF;  // the checksum of the long entry
    EXPECT_EQ(ReadAll(builder.Bytes()), (std::map<std::string, std::string>{{"LONGNA~1.TXT", "x"}}));
}

struct DamageCase {
    // Becomes part of the test's name, so it must be unique and hold only characters googletest
    // accepts there.
    const char* name;
    // Runs after GOOD.TXT was added, so it adds its own files behind that one before it damages
    // anything.
    std::function<void(FatImageBuilder&)> damage;
    // The whole result of ReadAll except GOOD.TXT, which the test adds itself unless a case lists
    // it.
    std::map<std::string, std::string> expected;
};

const std::string kCorrupt = "error " + std::to_string(ERROR_FILE_CORRUPT);
const std::string kNotFound = "error " + std::to_string(ERROR_SECTOR_NOT_FOUND);

class FatImageDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(FatImageDamage, EndsWithTheErrorOfTheFileConcerned) {
    FatImageBuilder builder;
    builder.AddFile(0, "GOOD.TXT", "good");
    GetParam().damage(builder);
    std::map<std::string, std::string> expected = GetParam().expected;
    // Damage to one file must leave the others readable, so each case also demands the intact
    // file. The maps are compared whole, so an unexpected extra entry fails too.
    if (expected.count("GOOD.TXT") == 0) expected["GOOD.TXT"] = "good";
    EXPECT_EQ(ReadAll(builder.Bytes()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FatImageDamage,
                         testing::Values(DamageCase{"ChainLoopsBackToItself",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t first =
                                                            b.AddFile(0, "LOOP.TXT", std::string(1500, 'l'));
                                                        // 1500 bytes take three clusters. The second now
                                                        // leads back to the first, so the third is never
                                                        // reached. Stopping at the file's size alone would
                                                        // return 1500 bytes with a wrong tail.
                                                        b.SetFat(first + 1, static_cast<std::uint16_t>(first));
                                                    },
                                                    {{"LOOP.TXT", kCorrupt}}},
                                         DamageCase{"ChainOfOneClusterPointingAtItself",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t first =
                                                            b.AddFile(0, "SELF.TXT", std::string(100, 's'));
                                                        b.SetFat(first, static_cast<std::uint16_t>(first));
                                                        // The 100 bytes fit the first cluster, so its link
                                                        // would not matter. A size of 5000 needs ten
                                                        // clusters and forces the reader to follow the chain
                                                        // into itself.
                                                        b.SetLastEntrySize(5000);
                                                    },
                                                    {{"SELF.TXT", kCorrupt}}},
                                         DamageCase{"CrossLinkedClusters",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t first = b.AddFile(0, "A.TXT", "aaaa");
                                                        b.AddFile(0, "B.TXT", "bbbb");
                                                        // B.TXT's four bytes fit the cluster, so only the
                                                        // sharing can make it fail. A.TXT stands first in
                                                        // the directory and is read first, so it keeps the
                                                        // cluster and the error falls on B.TXT.
                                                        b.SetLastEntryCluster(first);
                                                    },
                                                    {{"A.TXT", "aaaa"}, {"B.TXT", kCorrupt}}},
                                         DamageCase{"EntryPointingPastTheFat",
                                                    [](FatImageBuilder& b) {
                                                        b.AddFile(0, "FAR.TXT", "far");
                                                        // With 95 clusters numbered from 2, the last is 96.
                                                        // 4000 is beyond it, yet still an ordinary 12-bit
                                                        // number and no end mark.
                                                        b.SetLastEntryCluster(4000);
                                                    },
                                                    {{"FAR.TXT", kCorrupt}}},
                                         DamageCase{"EntryPointingAtAFreeCluster",
                                                    [](FatImageBuilder& b) {
                                                        b.AddFile(0, "FREE.TXT", "free");
                                                        // 90 is inside the valid range of 2 to 96, but the
                                                        // two small files come nowhere near it, so its FAT
                                                        // entry is still free.
                                                        b.SetLastEntryCluster(90);
                                                    },
                                                    {{"FREE.TXT", kCorrupt}}},
                                         DamageCase{"SizeLongerThanTheChain",
                                                    [](FatImageBuilder& b) {
                                                        b.AddFile(0, "SHORT.TXT", "short");
                                                        // 2000 bytes need four clusters, while the chain
                                                        // ends after one.
                                                        b.SetLastEntrySize(2000);
                                                    },
                                                    {{"SHORT.TXT", kCorrupt}}},
                                         DamageCase{"ImageCutInTheMiddleOfAFile",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t first =
                                                            b.AddFile(0, "CUT.TXT", std::string(1024, 'c'));
                                                        // Five sectors precede cluster 2, the first data
                                                        // cluster. The cut keeps the file's first cluster
                                                        // whole and 100 bytes of its second: with first at
                                                        // 3, that is 2560 + 1024 + 100 = 3684 bytes. The
                                                        // chain itself is intact, hence the error for a
                                                        // missing sector and not the one for corruption.
                                                        b.Bytes().resize(5 * 512 + (first - 2 + 1) * 512 + 100);
                                                    },
                                                    {{"CUT.TXT", kNotFound}}},
                                         DamageCase{"DirectoryThatContainsItself",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t sub = b.AddDirectory(0, "SUB");
                                                        b.AddFile(sub, "IN.TXT", "in");
                                                        b.AddDirectory(sub, "AGAIN");
                                                        // AGAIN now leads to the cluster of SUB. Unless the
                                                        // reader refuses a directory it has already read,
                                                        // the walk in ReadAll would go down without end.
                                                        b.SetLastEntryCluster(sub);
                                                    },
                                                    {{"SUB/IN.TXT", "in"}, {"SUB/AGAIN/", kCorrupt}}},
                                         DamageCase{"DirectoryThatContainsItsParent",
                                                    [](FatImageBuilder& b) {
                                                        const std::uint32_t sub = b.AddDirectory(0, "SUB");
                                                        const std::uint32_t inner = b.AddDirectory(sub, "INNER");
                                                        b.AddDirectory(inner, "UP");
                                                        // The same loop over two levels: SUB, INNER, UP and
                                                        // back to SUB. Only UP fails; SUB and INNER are read
                                                        // but hold no files, so they leave no key.
                                                        b.SetLastEntryCluster(sub);
                                                    },
                                                    {{"SUB/INNER/UP/", kCorrupt}}}),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(FatImage, RefusesWhatIsNoFatDisk) {
    // Eight sectors' worth of bytes, so the refusal comes from the content and not from the
    // length.
    std::vector<std::uint8_t> zeros(4096, 0);
    MemoryImageBytes empty(zeros);
    EXPECT_EQ(FatImage::Open(empty).Error(), ERROR_NOT_DOS_DISK);

    FatImageBuilder builder;
    // The boot sector is whole, but only 88 bytes of the sector after it remain. The disk is
    // recognised and then found cut, which gives a different error from the other two images.
    std::vector<std::uint8_t> bootOnly(builder.Bytes().begin(), builder.Bytes().begin() + 600);
    MemoryImageBytes cut(bootOnly);
    EXPECT_EQ(FatImage::Open(cut).Error(), ERROR_SECTOR_NOT_FOUND);

    // Shorter than one sector, so there is no whole boot sector to judge. This counts as no DOS
    // disk, not as a missing sector.
    std::vector<std::uint8_t> tiny(100, 0xFF);
    MemoryImageBytes short_(tiny);
    EXPECT_EQ(FatImage::Open(short_).Error(), ERROR_NOT_DOS_DISK);
}

}  // namespace
}  // namespace platform::diskimage::test
