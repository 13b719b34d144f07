// Drives backed by disk images: the kernel's read paths on them, writes refused as on a
// write-protected disk, damaged files, the volume facts, the stored 8.3 names, the cache
// and the disk changer.
#include "platform/diskimage/DiskImageDrive.h"

#include "platform/kernel/File.h"
#include "platform/kernel/FileFind.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/FileTime.h"
#include "platform/kernel/Volume.h"
#include "tests/support/FatImageBuilder.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace platform::diskimage::test {
namespace {

using test_support::FatImageBuilder;

namespace fs = std::filesystem;
using namespace kernel;
using NamePairs = std::vector<std::pair<std::string, std::string>>;

// Builds small FAT and ISO images, puts them in the drives of a test machine and uses them through
// the kernel's file calls. A test writes the image beside the machine, names it in images_ and
// reopens the machine, which mounts it by way of a cache directory on the host. Machine and cache
// outlast a reopening, so a test can change an image, clear images_ or touch the cache and then
// see what the next opening makes of it. The tests that need mkfs.fat, mtools or xorriso are
// skipped where these are not installed.
class DiskImageDriveTest : public kernel::test::MachineFixture {
protected:
    // Writes an image beside the machine and puts it (with any others) in drive A:.
    fs::path WriteImage(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path path = temporary_ / name;
        // A second call with the same name replaces the image under the same path; the tests of
        // the changer and of the cache rely on this.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // Opens the machine again and puts the images of images_ in their drives, as the host does.
    void ReopenWithImages() {
        // The order matters: the machine must be open before images can be put in its drives.
        Reopen();
        OpenImageDrives(images_);
    }
    // Replaces the list for A: and leaves those of other drives alone. The order of the images is
    // their order in the changer, the first being the one inserted.
    void MountA(const std::vector<fs::path>& images) {
        images_['A'] = images;
        ReopenWithImages();
    }
    // Gives the content or "error N", so that one comparison covers both. Only a failed open
    // yields the error text: a failed read gives an empty string. The tests of damaged files
    // therefore also show that the damage is reported when the file is opened. At most 4096 bytes
    // are read, enough for the contents compared here.
    static std::string ReadWindowsFile(const std::string& path) {
        auto file = File::Create(path, GENERIC_READ, OPEN_EXISTING);
        if (!file) return "error " + std::to_string(file.Error());
        std::string content(4096, '\0');
        auto read = file->Read(content.data(), content.size());
        content.resize(read ? *read : 0);
        return content;
    }

    // Returns the builder and not the bytes, so that a test can add files or damage the FAT before
    // writing the image.
    static FatImageBuilder Disk(const std::string& label, const std::string& file, const std::string& content) {
        FatImageBuilder builder;
        builder.SetRootLabel(label);
        builder.AddFile(0, file, content);
        return builder;
    }
    // The directory is given as its components from the root, so an empty list means the root
    // itself. The result is sorted so that the tests do not depend on the order of the stored
    // list.
    static NamePairs ShortNamesOf(char letter, const std::vector<std::string>& directory) {
        const DriveMedium* medium = Machine::Current().MediumOf(letter);
        // A made-up pair sets a drive without a medium apart from a medium that has no names to
        // give, which returns an empty list.
        if (medium == nullptr) return {{"no medium in", std::string(1, letter)}};
        NamePairs names = medium->StoredShortNames(directory);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The images named for the next opening, by drive letter. With no entry for a drive, it keeps
    // what an earlier opening put there.
    ImageMounts images_;
};

TEST_F(DiskImageDriveTest, ReadPathsWorkOnTheImage) {
    FatImageBuilder builder;
    builder.SetRootLabel("MVXDISK1");
    builder.SetBootLabel("MVXDISK1", 0xCAFE1234);
    // Attributes 0x21 are read-only (0x01) and archive (0x20); the check further down masks out
    // the archive bit. The content is five bytes long, which is the size expected from the search.
    builder.AddFile(0, "SETUP.DAT", "exit\n", 0x21);
    const std::uint32_t sub = builder.AddDirectory(0, "SYSTEM");
    builder.AddLongNamedFile(sub, "Network Library.dll", "NETWOR~1.DLL", "library");
    MountA({WriteImage("disk1.img", builder.Bytes())});

    // The path is in lower case throughout, so this also shows that names are matched without
    // regard to case.
    EXPECT_EQ(ReadWindowsFile("a:\\system\\network library.dll"), "library");
    FindHandle search;
    FindData found;
    ASSERT_EQ(search.FindFirst("A:\\*.DAT", found), ERROR_SUCCESS);
    EXPECT_EQ(found.fileName, "SETUP.DAT");
    EXPECT_EQ(found.size, 5u);
    EXPECT_EQ(found.attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), FILE_ATTRIBUTE_READONLY);
    // A FAT entry carries no time zone. The expected number is 12:30 taken as UTC: 10028 days of
    // 86400 seconds plus 45000.
    EXPECT_EQ(UnixFromFileTime(found.lastWriteTime), 866464200);  // 1997-06-16 12:30:00 from the entry

    auto volume = GetVolumeInformation(std::string("A:\\"), 16);
    ASSERT_TRUE(volume.Ok());
    EXPECT_EQ(volume->label, "MVXDISK1");
    EXPECT_EQ(volume->serialNumber, 0xCAFE1234u);
    auto space = GetDiskFreeSpace(std::string("A:\\"));
    ASSERT_TRUE(space.Ok());
    // Nothing can be written to the image, so no cluster is reported free, however empty the disk
    // is.
    EXPECT_EQ(space->freeClusters, 0u);
    EXPECT_EQ(space->bytesPerSector, 512u);
    EXPECT_EQ(space->sectorsPerCluster, 1u);
    EXPECT_EQ(space->totalClusters, 95u);
}

// Goes through the ways to change a disk one by one, as each is a separate call that must refuse
// by itself. The files and directories named do exist, and SUB is empty, so no other error would
// explain a refusal.
TEST_F(DiskImageDriveTest, EveryWriteFailsAsOnAWriteProtectedDisk) {
    FatImageBuilder builder = Disk("W", "FILE.TXT", "keep");
    builder.AddDirectory(0, "SUB");
    MountA({WriteImage("w.img", builder.Bytes())});
    WriteHostFile(C("local.txt"), "local");

    EXPECT_EQ(File::Create("A:\\FILE.TXT", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_WRITE_PROTECT);
    // Here and in the truncation below the access asked for is only reading: it is the disposition
    // that would change the disk, so checking the access alone would miss it.
    EXPECT_EQ(File::Create("A:\\NEW.TXT", GENERIC_READ, CREATE_NEW).Error(), ERROR_WRITE_PROTECT);
    EXPECT_EQ(File::Create("A:\\FILE.TXT", GENERIC_READ, TRUNCATE_EXISTING).Error(), ERROR_WRITE_PROTECT);
    EXPECT_EQ(FileReplacement::Begin("A:\\FILE.TXT").Error(), ERROR_WRITE_PROTECT);
    EXPECT_EQ(DeleteFile("A:\\FILE.TXT"), ERROR_WRITE_PROTECT);
    EXPECT_EQ(CreateDirectory("A:\\NEWDIR"), ERROR_WRITE_PROTECT);
    EXPECT_EQ(RemoveDirectory("A:\\SUB"), ERROR_WRITE_PROTECT);
    EXPECT_EQ(SetFileAttributes("A:\\FILE.TXT", FILE_ATTRIBUTE_NORMAL), ERROR_WRITE_PROTECT);
    // A move off the disk would have to delete the source there, and a move onto it would have to
    // create the target, so both directions are refused.
    EXPECT_EQ(MoveFile("A:\\FILE.TXT", "C:\\moved.txt"), ERROR_WRITE_PROTECT);
    EXPECT_EQ(MoveFile("C:\\local.txt", "A:\\local.txt"), ERROR_WRITE_PROTECT);

    EXPECT_EQ(ReadWindowsFile("A:\\FILE.TXT"), "keep");
    // The refused move must leave its source in place.
    EXPECT_TRUE(fs::exists(C("local.txt")));
    // OPEN_ALWAYS creates a file only if there is none. This one exists and is opened for reading,
    // so nothing would be written and the call succeeds.
    EXPECT_TRUE(File::Create("A:\\FILE.TXT", GENERIC_READ, OPEN_ALWAYS).Ok());
}

TEST_F(DiskImageDriveTest, DamagedFileGivesItsErrorOthersRead) {
    FatImageBuilder builder = Disk("D", "GOOD.TXT", "good");
    // 1500 bytes take three clusters of 512. With GOOD.TXT in cluster 2, the first of a FAT disk,
    // they are 3, 4 and 5.
    const std::uint32_t first = builder.AddFile(0, "LOOP.TXT", std::string(1500, 'l'));
    // Points the second cluster back to the first, so the chain runs 3, 4, 3, 4 and does not reach
    // the third. A reader that just followed it would not come to an end.
    builder.SetFat(first + 1, static_cast<std::uint16_t>(first));
    builder.AddFile(0, "CUT.TXT", std::string(600, 'c'));
    builder.Bytes().resize(10 * 512 + 100);  // CUT.TXT's second cluster (7) is cut off
    MountA({WriteImage("damaged.img", builder.Bytes())});

    EXPECT_EQ(ReadWindowsFile("A:\\GOOD.TXT"), "good");
    // The two kinds of damage have different errors: a chain that contradicts itself is a corrupt
    // file, while data beyond the end of the image is a sector that cannot be found.
    EXPECT_EQ(ReadWindowsFile("A:\\LOOP.TXT"), "error " + std::to_string(ERROR_FILE_CORRUPT));
    EXPECT_EQ(ReadWindowsFile("A:\\CUT.TXT"), "error " + std::to_string(ERROR_SECTOR_NOT_FOUND));
    // The listing still shows the files with their sizes, as a damaged disk's directory does.
    auto status = Stat("A:\\LOOP.TXT");
    ASSERT_TRUE(status.Ok());
    // The size comes from the directory entry, which the broken chain does not touch.
    EXPECT_EQ(status->size, 1500u);
}

TEST_F(DiskImageDriveTest, ImageThatIsNoDiskIsNotMounted) {
    const fs::path junk = WriteImage("junk.img", std::vector<std::uint8_t>(2048, 0x41));
    images_['A'] = {junk};
    try {
        ReopenWithImages();
        // FAIL returns from the test and does not throw, so the handler below sees only what the
        // mount throws.
        FAIL() << "mounted";
    } catch (const MachineError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("cannot mount A: ")) << error.what();
        EXPECT_NE(std::string(error.what()).find("is not a FAT or ISO 9660 disk image"), std::string::npos)
            << error.what();
        // The message has to name the drive, the reason and the image, so that a user with several
        // images knows which one was refused.
        EXPECT_NE(std::string(error.what()).find("junk.img"), std::string::npos);
    }
}

// Whatever makes a mount fail, the drive keeps the disk it held and its changer the images.
TEST_F(DiskImageDriveTest, RefusedImageLeavesTheDriveAsItWas) {
    const fs::path one = WriteImage("disk1.img", Disk("DISK1", "ONE.TXT", "1").Bytes());
    const fs::path two = WriteImage("disk2.img", Disk("DISK2", "TWO.TXT", "2").Bytes());
    struct Refused {
        const char* name;
        std::vector<std::uint8_t> bytes;  // none: the image is missing
    };
    const Refused refused[] = {{"junk.img", std::vector<std::uint8_t>(2048, 0x41)},
                               {"empty.img", std::vector<std::uint8_t>{}},
                               {"missing.img", {}}};
    for (const Refused& image : refused) {
        // Each round mounts the good pair again, so that every refusal starts from the same state.
        MountA({one, two});
        // The name decides, not the bytes: empty.img is written as a file of length zero, while
        // missing.img is not written at all.
        const fs::path path =
            std::string(image.name) == "missing.img" ? temporary_ / image.name : WriteImage(image.name, image.bytes);
        images_['A'] = {path};
        EXPECT_THROW(ReopenWithImages(), MachineError) << image.name;
        images_.clear();
        // With no images named, the machine shows what it had stored: the first disk must still be
        // readable and the changer must still list both images.
        ReopenWithImages();
        EXPECT_EQ(ReadWindowsFile("A:\\ONE.TXT"), "1") << image.name;
        auto images = DriveImagesOf('A');
        ASSERT_TRUE(images.has_value()) << image.name;
        EXPECT_EQ(images->images, (std::vector<fs::path>{one, two})) << image.name;
        // A refused image must not leave a half-made cache behind, which a later mount could take
        // for a good one.
        EXPECT_FALSE(fs::exists(ImageCacheDirectory(options_.directory, path))) << image.name;
    }
}

TEST_F(DiskImageDriveTest, DiskChangerInsertsTheNextImageAndCycles) {
    const fs::path one = WriteImage("disk1.img", Disk("DISK1", "ONE.TXT", "1").Bytes());
    const fs::path two = WriteImage("disk2.img", Disk("DISK2", "TWO.TXT", "2").Bytes());
    const fs::path three = WriteImage("disk3.img", Disk("DISK3", "THREE.TXT", "3").Bytes());
    MountA({one, two, three});
    auto images = DriveImagesOf('A');
    ASSERT_TRUE(images.has_value());
    EXPECT_EQ(images->images.size(), 3u);
    // Positions count from 0, so the first image is 0 and the last of three is 2.
    EXPECT_EQ(images->current, 0u);
    EXPECT_EQ(GetVolumeInformation(std::string("A:\\"))->label, "DISK1");

    InsertDriveImage('A', 1);
    EXPECT_EQ(DriveImagesOf('A')->current, 1u);
    EXPECT_EQ(GetVolumeInformation(std::string("A:\\"))->label, "DISK2");
    EXPECT_EQ(ReadWindowsFile("A:\\TWO.TXT"), "2");
    // The old disk's files must go with it; the two trees must not be mixed.
    EXPECT_EQ(GetFileAttributes("A:\\ONE.TXT").Error(), ERROR_FILE_NOT_FOUND);

    // With three images, position 3 wraps round to 0.
    InsertDriveImage('A', 3);  // past the last: the first again
    EXPECT_EQ(ReadWindowsFile("A:\\ONE.TXT"), "1");

    // A disk that cannot be read leaves the drive empty.
    WriteImage("disk3.img", std::vector<std::uint8_t>(1024, 0));
    // disk3.img was a good image when the drive was mounted and has been overwritten with zeros
    // since, so the insertion has to look at the file as it is now. Unlike a mount refused on
    // opening the machine, a failed insertion does not bring the former disk back: the drive then
    // reports that it is not ready.
    EXPECT_THROW(InsertDriveImage('A', 2), DiskImageError);
    EXPECT_EQ(GetFileAttributes("A:\\THREE.TXT").Error(), ERROR_NOT_READY);
}

TEST_F(DiskImageDriveTest, CacheIsReusedAndMadeAgainWhenTheImageChanges) {
    const fs::path image = WriteImage("disk.img", Disk("OLD", "FILE.TXT", "old").Bytes());
    MountA({image});
    // The place depends on the machine's directory and the image's path, not on the content, so
    // the changed image below gets the same directory.
    const fs::path cache = ImageCacheDirectory(options_.directory, image);
    ASSERT_TRUE(fs::exists(cache / "root" / "FILE.TXT"));
    // A mark in the cache shows whether the next mount made it again.
    WriteHostFile(cache / "mark", "");
    // Nothing about the image has changed, so the cache with its mark must be kept.
    ReopenWithImages();
    EXPECT_TRUE(fs::exists(cache / "mark"));

    WriteImage("disk.img", Disk("NEW", "OTHER.TXT", "new").Bytes());
    ReopenWithImages();
    // The mark is gone only if the whole cache was made again. Unpacking the new image over the
    // old tree would keep it, and would leave FILE.TXT visible as well.
    EXPECT_FALSE(fs::exists(cache / "mark"));
    EXPECT_EQ(ReadWindowsFile("A:\\OTHER.TXT"), "new");
    EXPECT_EQ(GetFileAttributes("A:\\FILE.TXT").Error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetVolumeInformation(std::string("A:\\"))->label, "NEW");
}

TEST_F(DiskImageDriveTest, DirectoryMountReplacesTheImages) {
    MountA({WriteImage("disk.img", Disk("X", "FILE.TXT", "x").Bytes())});
    // Without this the reopening would put the image back into A: and hide the effect of the
    // directory mount.
    images_.clear();
    options_.mounts['A'] = D();
    ReopenWithImages();
    EXPECT_FALSE(DriveImagesOf('A').has_value());
    // The medium is what makes a drive write-protected, so once it is gone a directory can be made
    // on A:.
    EXPECT_EQ(Machine::Current().MediumOf('A'), nullptr);
    EXPECT_TRUE(CreateDirectory("A:\\NEWDIR") == ERROR_SUCCESS);
}

TEST_F(DiskImageDriveTest, ImagesStayInTheirDriveForLaterRuns) {
    MountA({WriteImage("disk1.img", Disk("LATER1", "ONE.TXT", "1").Bytes()),
            WriteImage("disk2.img", Disk("LATER2", "TWO.TXT", "2").Bytes())});
    // A later run names no images: the drive holds what it held, write-protected, with its changer.
    images_.clear();
    ReopenWithImages();
    EXPECT_EQ(GetVolumeInformation(std::string("A:\\"))->label, "LATER1");
    // The write protection must come back with the images; the stored tree is an ordinary
    // directory on the host that could otherwise be written.
    EXPECT_EQ(File::Create("A:\\ONE.TXT", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_WRITE_PROTECT);
    ASSERT_TRUE(DriveImagesOf('A').has_value());
    EXPECT_EQ(DriveImagesOf('A')->images.size(), 2u);
    // The changer must work from the stored list alone, since this opening named no images.
    InsertDriveImage('A', 1);
    EXPECT_EQ(ReadWindowsFile("A:\\TWO.TXT"), "2");
    EXPECT_EQ(File::Create("A:\\TWO.TXT", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_WRITE_PROTECT);
}

TEST_F(DiskImageDriveTest, StoredShortNamesOfAFatImage) {
    FatImageBuilder builder;
    builder.AddLongNamedFile(0, "Long File Name.txt", "LONGFI~1.TXT", "long");
    builder.AddFile(0, "SETUP.DAT", "exit\n");
    const std::uint32_t programs = builder.AddLongNamedDirectory(0, "Program Files", "PROGRA~1");
    builder.AddLongNamedFile(programs, "Network Library.dll", "NETWOR~1.DLL", "library");
    MountA({WriteImage("names.img", builder.Bytes())});

    // A name that already fits 8.3 is listed with itself, as SETUP.DAT is. The file inside Program
    // Files is missing here because a list covers one directory and not those below it.
    EXPECT_EQ(
        ShortNamesOf('A', {}),
        (NamePairs{{"LONGFI~1.TXT", "Long File Name.txt"}, {"PROGRA~1", "Program Files"}, {"SETUP.DAT", "SETUP.DAT"}}));
    EXPECT_EQ(ShortNamesOf('A', {"Program Files"}), (NamePairs{{"NETWOR~1.DLL", "Network Library.dll"}}));
    // An unknown directory gives an empty list and no error.
    EXPECT_EQ(ShortNamesOf('A', {"NOWHERE"}), NamePairs{});
    // The names are kept beside the tree: a listing of the drive shows the image's entries only.
    std::vector<std::string> listed;
    FindHandle search;
    FindData found;
    // The search ends at the first error, which after the last entry is the normal end of the
    // list.
    for (WinError error = search.FindFirst("A:\\*", found); error == ERROR_SUCCESS; error = search.FindNext(found))
        listed.push_back(found.fileName);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Long File Name.txt", "Program Files", "SETUP.DAT"}));

    // A cache without the list (made before it was kept, its image not put in a drive since)
    // has no names to give; the drive works as before.
    const fs::path cache = ImageCacheDirectory(options_.directory, temporary_ / "names.img");
    // The image is unchanged, so the reopening keeps the cache and does not write the list again.
    ASSERT_TRUE(fs::remove(cache / "shortnames"));
    ReopenWithImages();
    // Empty, and not the pair that stands for a missing medium: the disk is still in the drive.
    EXPECT_EQ(ShortNamesOf('A', {}), NamePairs{});
    EXPECT_EQ(ReadWindowsFile("A:\\Long File Name.txt"), "long");
}

// Paths use the 8.3 name the image stores, even one that generation would not give.
TEST_F(DiskImageDriveTest, TheStoredShortNameIsTheAliasOfAPath) {
    FatImageBuilder builder;
    builder.AddLongNamedFile(0, "Long File Name.txt", "LONGFI~1.TXT", "long");
    // Generation would begin at PROGRA~1. The number 7 here and NETLIB.DLL, which has no tilde,
    // can only come from the image.
    const std::uint32_t programs = builder.AddLongNamedDirectory(0, "Program Files", "PROGRA~7");
    builder.AddLongNamedFile(programs, "Network Library.dll", "NETLIB.DLL", "library");
    MountA({WriteImage("aliases.img", builder.Bytes())});

    EXPECT_EQ(ReadWindowsFile("A:\\LONGFI~1.TXT"), "long");
    EXPECT_EQ(ReadWindowsFile("a:\\progra~7\\netlib.dll"), "library");
    // Each component has to be replaced by its own stored name, the directory as well as the file.
    auto shortPath = GetShortPathName("A:\\Program Files\\Network Library.dll");
    ASSERT_TRUE(shortPath);
    EXPECT_EQ(*shortPath, "A:\\PROGRA~7\\NETLIB.DLL");
    FindHandle search;
    FindData found;
    // Searching by the alias finds the entry, but the result still carries the long name, with the
    // alias in its own field.
    ASSERT_EQ(search.FindFirst("A:\\PROGRA~7", found), ERROR_SUCCESS);
    EXPECT_EQ(found.fileName, "Program Files");
    EXPECT_EQ(found.alternateFileName, "PROGRA~7");
    // The name that generation would give must not work beside the stored one.
    EXPECT_EQ(GetFileAttributes("A:\\PROGRA~1").Error(), ERROR_FILE_NOT_FOUND);
}

// Here other programs write the image, so the reader is not tested only against the layout our own
// builder produces.
TEST_F(DiskImageDriveTest, StoredShortNamesOfAnImageMadeByMtools) {
    if (std::system("command -v mkfs.fat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkfs.fat or mtools is not installed";
    WriteHostFile(temporary_ / "Long File Name.txt", "made by mtools");
    const fs::path image = temporary_ / "mtools.img";
    // mkfs.fat -C creates the image file with 1440 blocks of 1 KiB, the size of a floppy disk, and
    // "::/" is mcopy's name for the root of the image. The quotes keep the spaces in the file name
    // together.
    const std::string command = "mkfs.fat -C '" + image.string() + "' 1440 >/dev/null && mcopy -i '" + image.string() +
                                "' '" + (temporary_ / "Long File Name.txt").string() + "' ::/";
    ASSERT_EQ(std::system(command.c_str()), 0);
    MountA({image});

    EXPECT_EQ(ShortNamesOf('A', {}), (NamePairs{{"LONGFI~1.TXT", "Long File Name.txt"}}));
    EXPECT_EQ(ReadWindowsFile("A:\\Long File Name.txt"), "made by mtools");
}

TEST_F(DiskImageDriveTest, IsoImageWithJolietNamesAndLabel) {
    if (std::system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "xorriso is not installed";
    fs::create_directories(temporary_ / "cd" / "Program Files");
    WriteHostFile(temporary_ / "cd" / "Program Files" / "Mixed Case Name.txt", "on the cd");
    WriteHostFile(temporary_ / "cd" / "SETUP.DAT", "exit\n");
    const fs::path iso = temporary_ / "product.iso";
    // -J adds the Joliet names, which keep the long name and its mixed case; -V sets the label
    // checked below.
    const std::string command = "xorriso -as mkisofs -quiet -J -V PRODUCT_CD -o '" + iso.string() + "' '" +
                                (temporary_ / "cd").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Set directly, because MountA serves drive A: only.
    images_['E'] = {iso};
    ReopenWithImages();

    EXPECT_EQ(ReadWindowsFile("E:\\PROGRAM FILES\\mixed case name.txt"), "on the cd");
    FindHandle search;
    FindData found;
    // The first two entries of a subdirectory are "." and "..", so the file is the third one
    // found.
    ASSERT_EQ(search.FindFirst("E:\\Program Files\\*", found), ERROR_SUCCESS);
    ASSERT_EQ(search.FindNext(found), ERROR_SUCCESS);
    ASSERT_EQ(search.FindNext(found), ERROR_SUCCESS);
    EXPECT_EQ(found.fileName, "Mixed Case Name.txt");
    auto volume = GetVolumeInformation(std::string("E:\\"), 16);
    ASSERT_TRUE(volume.Ok());
    EXPECT_EQ(volume->label, "PRODUCT_CD");
    EXPECT_EQ(volume->fileSystemName, "CDFS");
    auto space = GetDiskFreeSpace(std::string("E:\\"));
    ASSERT_TRUE(space.Ok());
    EXPECT_EQ(space->freeClusters, 0u);
    // Only the product is checked: 2048 bytes, the size of a block on a CD, however it is split
    // into sectors and clusters.
    EXPECT_EQ(space->bytesPerSector * space->sectorsPerCluster, 2048u);
    EXPECT_EQ(File::Create("E:\\SETUP.DAT", GENERIC_WRITE, OPEN_EXISTING).Error(), ERROR_WRITE_PROTECT);
    // A CD keeps no 8.3 names.
    EXPECT_EQ(ShortNamesOf('E', {}), NamePairs{});
}

// A cut CD image must still mount and give its whole files; only the file that lost data fails,
// and with a CRC error where the FAT image gives a missing sector.
TEST_F(DiskImageDriveTest, CutIsoImageGivesTheErrorOfTheFileCut) {
    if (std::system("command -v xorriso >/dev/null 2>&1") != 0) GTEST_SKIP() << "xorriso is not installed";
    fs::create_directories(temporary_ / "cd");
    WriteHostFile(temporary_ / "cd" / "A.TXT", "first");
    WriteHostFile(temporary_ / "cd" / "B.BIN", std::string(200000, 'b'));
    const fs::path iso = temporary_ / "cut.iso";
    // -no-pad matters: the padding otherwise added at the end is longer than the 100000 bytes
    // removed below, so the cut would take only padding and B.BIN would stay whole.
    const std::string command = "xorriso -as mkisofs -quiet -no-pad -o '" + iso.string() + "' '" +
                                (temporary_ / "cd").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // The data of B.BIN comes last: half of it is cut off.
    fs::resize_file(iso, fs::file_size(iso) - 100000);
    images_['E'] = {iso};
    ReopenWithImages();

    EXPECT_EQ(ReadWindowsFile("E:\\A.TXT"), "first");
    // The first 4096 bytes of the file are still in the image, but the error text shows that
    // already the open fails.
    EXPECT_EQ(ReadWindowsFile("E:\\B.BIN"), "error " + std::to_string(ERROR_CRC));
}

}  // namespace
}  // namespace platform::diskimage::test
