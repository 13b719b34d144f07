// Volume labels, serial numbers and free space with its 2 GiB cap.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/FileSystem.h"
#include "platform/kernel/HostDisk.h"
#include "platform/kernel/Volume.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

// What FakeQuery answers: bytes per cluster, free clusters and total clusters, in that order. It
// stands outside the fixture because a plain function has no access to a test's members.
HostDiskSpace fakeSpace;

// Ignores the path, so the answer is the same for any drive, and reports success with 0.
int FakeQuery(const fs::path&, HostDiskSpace& space) {
    space = fakeSpace;
    return 0;
}

class VolumeTest : public MachineFixture {
protected:
    void TearDown() override {
        // Takes the fake query out again, so that RealDiskAnswers does not get numbers left by
        // another test.
        SetHostDiskSpaceQuery(nullptr);
        MachineFixture::TearDown();
    }
};

TEST_F(VolumeTest, LabelIsTheFirstLineOfTheLabelFile) {
    WriteHostFile(D(".windows-label"), "DISK1\r\nsecond line\n");
    auto information = GetVolumeInformation(std::string("D:\\"), 16);
    ASSERT_TRUE(information);
    EXPECT_EQ(information->label, "DISK1");
    // A drive without a label file is no failure; its label is just empty.
    EXPECT_EQ(GetVolumeInformation(std::string("C:\\"))->label, "");
    // None is the current directory's drive, D: at start.
    EXPECT_EQ(GetVolumeInformation(std::nullopt)->label, "DISK1");
}

// The size counts the terminating zero as well: with 16, a label of 15 characters fits and one of
// 16 does not.
TEST_F(VolumeTest, LabelThatDoesNotFitFails) {
    WriteHostFile(D(".windows-label"), std::string(15, 'L') + "\n");
    EXPECT_TRUE(GetVolumeInformation(std::string("D:\\"), 16));
    WriteHostFile(D(".windows-label"), std::string(16, 'L') + "\n");
    EXPECT_EQ(GetVolumeInformation(std::string("D:\\"), 16).Error(), ERROR_MORE_DATA);
}

TEST_F(VolumeTest, SerialNumberIsStablePerDrive) {
    auto c1 = GetVolumeInformation(std::string("C:\\"));
    // The drive letter's case must not change the number.
    auto c2 = GetVolumeInformation(std::string("c:\\"));
    auto d = GetVolumeInformation(std::string("D:\\"));
    EXPECT_EQ(c1->serialNumber, c2->serialNumber);
    EXPECT_NE(c1->serialNumber, d->serialNumber);
}

TEST_F(VolumeTest, Errors) {
    EXPECT_EQ(GetVolumeInformation(std::string("Q:\\")).Error(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetDiskFreeSpace(std::string("Q:\\")).Error(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetDiskFreeSpace(std::string("\\\\srv\\share\\")).Error(), ERROR_BAD_NETPATH);
    fs::create_directory(temporary_ / "floppy");
    options_.mounts['A'] = temporary_ / "floppy";
    Reopen();
    // The directory is removed after the drive was mounted, which plays a drive without a disk in
    // it. The drive is known but not ready, unlike Q:, which gives a path error.
    fs::remove(temporary_ / "floppy");
    EXPECT_EQ(GetVolumeInformation(std::string("A:\\")).Error(), ERROR_NOT_READY);
    EXPECT_EQ(GetDiskFreeSpace(std::string("A:\\")).Error(), ERROR_NOT_READY);
}

TEST_F(VolumeTest, RealDiskAnswers) {
    auto space = GetDiskFreeSpace(std::string("C:\\"));
    ASSERT_TRUE(space);
    // Widened before the multiplication, so that the product is computed in 64 bits.
    std::uint64_t cluster = std::uint64_t{space->bytesPerSector} * space->sectorsPerCluster;
    EXPECT_GT(cluster, 0u);
    // The cap applies to the total in bytes, whatever the size of the host's disk.
    EXPECT_LE(std::uint64_t{space->totalClusters} * cluster, 0x7FFFFFFFu);
    EXPECT_LE(space->freeClusters, space->totalClusters);
}

TEST_F(VolumeTest, FreeSpaceIsCappedAt2GiB) {
    SetHostDiskSpaceQuery(FakeQuery);
    fakeSpace = {4096, 100'000'000, 200'000'000};  // 400 GB free of 800 GB
    auto space = GetDiskFreeSpace(std::string("C:\\"));
    ASSERT_TRUE(space);
    // The cluster of 4096 bytes is presented as 8 sectors of 512.
    EXPECT_EQ(space->bytesPerSector, 512u);
    EXPECT_EQ(space->sectorsPerCluster, 8u);
    // 0x7FFFFFFF / 4096 is 524287 clusters, rounded down so that the product stays below 2 GiB.
    // Free and total are capped separately, so both end at the same number.
    EXPECT_EQ(space->freeClusters, 0x7FFFFFFFu / 4096);
    EXPECT_EQ(space->totalClusters, 0x7FFFFFFFu / 4096);

    // 5000 clusters of 4096 bytes are about 20 MB, far below the cap, and pass unchanged.
    fakeSpace = {4096, 1000, 5000};
    space = GetDiskFreeSpace(std::string("C:\\"));
    EXPECT_EQ(space->freeClusters, 1000u);
    EXPECT_EQ(space->totalClusters, 5000u);
}

TEST_F(VolumeTest, SmallClusters) {
    SetHostDiskSpaceQuery(FakeQuery);
    fakeSpace = {512, 3, 10};
    auto space = GetDiskFreeSpace(std::nullopt);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->bytesPerSector, 512u);
    EXPECT_EQ(space->sectorsPerCluster, 1u);
    EXPECT_EQ(space->freeClusters, 3u);

    // 1000 bytes cannot be divided into sectors of 512, so the cluster is reported as a single
    // sector of its own size and the product stays right.
    fakeSpace = {1000, 7, 10};  // not a multiple of 512
    space = GetDiskFreeSpace(std::nullopt);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->bytesPerSector, 1000u);
    EXPECT_EQ(space->sectorsPerCluster, 1u);
    EXPECT_EQ(space->freeClusters, 7u);
}

}  // namespace
}  // namespace platform::kernel::test
