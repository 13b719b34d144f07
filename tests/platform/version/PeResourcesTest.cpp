// Damaged and hostile PE images: every case gives no version, without a read outside the
// image and without an endless walk.
#include "platform/kernel/ExecutableImage.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/version/MemoryByteSource.h"
#include "platform/version/PeResources.h"
#include "platform/version/VersionResource.h"
#include "tests/support/HostFile.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/peimage/ImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include <fcntl.h>

namespace platform::version::test {
namespace {

using namespace tools::peimage;

// Builds PE images in memory and checks the walk from the optional header through the resource
// directory's type, name and language levels to the version data. Intact images have to give the
// exact range, and a console program also has to pass the kernel's check of executables. The
// damage table is applied to fresh copies, once for PE32 and once for PE32+, because the two place
// their data directories differently.
TEST(PeResourcesTest, FindsTheVersionData) {
    for (bool pe32Plus : {false, true}) {
        const auto resource = BuildVersionResource(VersionFields{}, VersionLayout::Wide32);
        const Image image = BuildPe(resource, pe32Plus);
        const auto range = FindPeVersionResource(MemoryByteSource(image.bytes), image.newHeader);
        ASSERT_TRUE(range);
        EXPECT_EQ(range->offset, image.versionData);
        // A PE data entry gives its size in bytes, so the size matches exactly, with no rounding
        // to allow for.
        EXPECT_EQ(range->size, resource.size());
    }
}

// The demo's programs: their version reads as a DLL's does, and they are what Windows'
// loader starts (an i386 executable, not a DLL), which a DLL of BuildPe is not.
TEST(PeResourcesTest, AConsoleProgramKeepsItsVersionAndIsAProgram) {
    const auto resource = BuildVersionResource(VersionFields{}, VersionLayout::Wide32);
    const Image program = BuildConsoleProgram(resource, "Morvane Demo Client 2.0.0.0\r\n");
    const auto range = FindPeVersionResource(MemoryByteSource(program.bytes), program.newHeader);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->size, resource.size());
    // Both images carry the same version resource, so the different verdicts come from the kind of
    // image and not from its version.
    for (const auto& [bytes, verdict] : {std::pair{program.bytes, kernel::ERROR_SUCCESS},
                                         std::pair{BuildPe(resource, false).bytes, kernel::ERROR_BAD_EXE_FORMAT}}) {
        // Declared before the descriptor, so it is destroyed after it: the file is no longer held
        // by fd when the directory goes.
        test_support::TemporaryDirectory directory("version-test");
        const std::filesystem::path file = directory.Path() / "image.exe";
        test_support::WriteHostFile(file, std::string(bytes.begin(), bytes.end()));
        // CheckExecutableImage takes a descriptor, not a byte source, which is why the image has
        // to be written to a host file first.
        const kernel::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        EXPECT_EQ(kernel::CheckExecutableImage(fd.Get()), verdict);
    }
}

// One change to an intact PE image. It goes through the offsets stored in Image, so the same entry
// works for both header formats.
struct PeDamage {
    std::string name;
    std::function<void(Image&)> apply;
};

// In a directory entry the high bit of the second word marks a subdirectory and the rest is an
// offset from the resource root, so 0x80000000 is the root itself and makes a cycle. A directory
// has a 16-byte header, so +20 is the second word of its first entry. The 32-bit version block has
// a 6-byte header, a 32-byte key and 2 bytes of padding: its fixed information starts at 40 and
// ends at 92, which a size of 64 cuts short.
const PeDamage peDamages[] = {
    {"e_lfanew past the end", [](Image& i) { Put32(i.bytes, 0x3C, static_cast<std::uint32_t>(i.bytes.size() + 16)); }},
    {"e_lfanew at 4 GiB", [](Image& i) { Put32(i.bytes, 0x3C, 0xFFFFFFFFu); }},
    {"no PE signature", [](Image& i) { i.bytes[i.newHeader + 2] = 'X'; }},
    {"unknown optional header", [](Image& i) { Put16(i.bytes, i.optionalHeader, 0x107); }},
    {"optional header without the resource directory",
     [](Image& i) {
         // The word at +20 is the size of the optional header. It now ends just before the
         // directory count, at 92 bytes for PE32 and 108 for PE32+, although the bytes behind it
         // are unchanged.
         Put16(i.bytes, i.newHeader + 20, static_cast<std::uint16_t>(i.rvaCountField - i.optionalHeader));
     }},
    {"two data directories only", [](Image& i) { Put32(i.bytes, i.rvaCountField, 2); }},
    {"no sections", [](Image& i) { Put16(i.bytes, i.newHeader + 6, 0); }},
    {"65535 sections", [](Image& i) { Put16(i.bytes, i.newHeader + 6, 0xFFFF); }},
    {"resource RVA in no section", [](Image& i) { Put32(i.bytes, i.resourceDataDirectory, 0x9000); }},
    {"resource RVA near 4 GiB", [](Image& i) { Put32(i.bytes, i.resourceDataDirectory, 0xFFFFFFF0u); }},
    {"resource section's data past the end", [](Image& i) { Put32(i.bytes, i.resourceSection + 20, 0x7FFFFFF0u); }},
    {"resource section without raw data", [](Image& i) { Put32(i.bytes, i.resourceSection + 16, 0); }},
    {"resource directory size smaller than its root", [](Image& i) { Put32(i.bytes, i.resourceDataDirectory + 4, 8); }},
    {"root with 65535 named and 65535 id entries",
     [](Image& i) {
         // Together the counts claim 131070 entries of 8 bytes, 1048560 bytes in all, so a reader
         // has to check them against the directory's size before it walks.
         Put16(i.bytes, i.resourceStart + 12, 0xFFFF);
         Put16(i.bytes, i.resourceStart + 14, 0xFFFF);
     }},
    {"version type leads back to the root", [](Image& i) { Put32(i.bytes, i.versionTypeEntry + 4, 0x80000000u); }},
    {"name leads back to its own directory",
     [](Image& i) { Put32(i.bytes, i.nameDirectory + 20, 0x80000000u | i.ResourceOffset(i.nameDirectory)); }},
    {"version type leads to a data entry",
     [](Image& i) { Put32(i.bytes, i.versionTypeEntry + 4, i.ResourceOffset(i.dataEntry)); }},
    {"language leads to a directory",
     [](Image& i) { Put32(i.bytes, i.languageDirectory + 20, 0x80000000u | i.ResourceOffset(i.nameDirectory)); }},
    {"subdirectory past the resource directory", [](Image& i) { Put32(i.bytes, i.versionTypeEntry + 4, 0xFFFFFFFFu); }},
    {"data entry past the resource directory", [](Image& i) { Put32(i.bytes, i.languageDirectory + 20, 0x7FFFFFF8u); }},
    {"version data RVA in no section", [](Image& i) { Put32(i.bytes, i.dataEntry, 0x50000); }},
    {"version data size of 4 GiB", [](Image& i) { Put32(i.bytes, i.dataEntry + 4, 0xFFFFFFFFu); }},
    {"version data size 0", [](Image& i) { Put32(i.bytes, i.dataEntry + 4, 0); }},
    {"version data shorter than its root block", [](Image& i) { Put32(i.bytes, i.dataEntry + 4, 64); }},
    {"root block longer than the data", [](Image& i) { Put16(i.bytes, i.versionData, 0xFFFF); }},
    {"root block shorter than its header", [](Image& i) { Put16(i.bytes, i.versionData, 4); }},
    {"root key without its end", [](Image& i) { Put16(i.bytes, i.versionData, 6 + 2 * 4); }},
    {"another root key", [](Image& i) { i.bytes[i.versionData + 6] = 'W'; }},
    {"fixed file information too short", [](Image& i) { Put16(i.bytes, i.versionData + 2, 48); }},
    {"fixed file information without its signature", [](Image& i) { Put32(i.bytes, i.versionData + 40, 0xFEEF04BC); }},
};

// The parameter is handed to BuildPe as pe32Plus: false builds PE32, true builds PE32+.
class PeDamageTest : public ::testing::TestWithParam<bool> {};

TEST_P(PeDamageTest, GivesNoVersion) {
    const Image pristine = BuildPe(BuildVersionResource(VersionFields{}, VersionLayout::Wide32), GetParam());
    // Shows that the intact image is readable in this format, so a missing version below is due to
    // the damage.
    ASSERT_TRUE(ReadVersionResource(MemoryByteSource(pristine.bytes)));
    for (const PeDamage& damage : peDamages) {
        // A fresh copy for each entry keeps damages from adding up, where an earlier one could
        // hide that a later one is not noticed.
        Image image = pristine;
        damage.apply(image);
        EXPECT_FALSE(ReadVersionResource(MemoryByteSource(image.bytes))) << damage.name;
    }
}

// The last argument turns the parameter into the test's suffix. GoogleTest accepts only letters,
// digits and underscores there, and the suffixes must differ, hence no plus signs.
INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, PeDamageTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pe32Plus" : "Pe32"; });

}  // namespace
}  // namespace platform::version::test
