// Damaged and hostile NE images: every case gives no version, without a read outside the
// image and without an endless walk.
#include "platform/version/MemoryByteSource.h"
#include "platform/version/NeResources.h"
#include "platform/version/VersionResource.h"
#include "tools/peimage/ImageBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace platform::version::test {
namespace {

using namespace tools::peimage;

// Builds 16-bit NE images in memory and checks how the version lookup walks their resource table.
// FindNeVersionResource gets the header offset directly, while ReadVersionResource starts from the
// bytes alone and also parses the version block. The damaged images are copies of an intact one,
// changed at offsets that the builder recorded in Image, and have to give nothing.
TEST(NeResourcesTest, FindsTheVersionDataPastTheOtherTypes) {
    const auto resource = BuildVersionResource(VersionFields{}, VersionLayout::Narrow16);
    const Image image = BuildNe(resource);
    const auto range = FindNeVersionResource(MemoryByteSource(image.bytes), image.newHeader);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->offset, image.versionData);
    // The table gives the length in alignment units, so it covers at least the resource.
    EXPECT_GE(range->size, resource.size());
    // Units are 16 bytes, so rounding up adds at most 15: a resource of 100 bytes is given as 7
    // units, 112 bytes.
    EXPECT_LT(range->size, resource.size() + 16);
}

// A length rounded up to the alignment may reach past the end of a file that was not
// padded; the resource is still read.
TEST(NeResourcesTest, LengthPastAnUnpaddedEnd) {
    const auto resource = BuildVersionResource(VersionFields{}, VersionLayout::Narrow16);
    Image image = BuildNe(resource);
    // Always ends past the data, by 1 to 16 bytes: 100 bytes give 6 + 1 units, and 96 bytes, an
    // exact multiple, also give 7.
    Put16(image.bytes, image.versionNameInfo + 2, static_cast<std::uint16_t>((resource.size() >> 4) + 1));
    image.bytes.resize(image.versionEnd);
    EXPECT_TRUE(ReadVersionResource(MemoryByteSource(image.bytes)));
}

// One change to an intact image. The name appears only in the failure message.
struct NeDamage {
    std::string name;
    std::function<void(Image&)> apply;
};

// Name entry offsets and lengths count alignment units, so a length of 2 is 32 bytes, less than
// the 72 of a 16-bit root block with its fixed information: 4 bytes of lengths, a 16-byte key and
// 52 bytes of data. That layout also puts the key at +4 and the signature at +20.
const NeDamage neDamages[] = {
    {"no NE signature", [](Image& i) { i.bytes[i.newHeader + 1] = 'X'; }},
    {"resource table past the end", [](Image& i) { Put16(i.bytes, i.newHeader + 0x24, 0xFFF0); }},
    {"no resource table",
     [](Image& i) {
         const auto residentNames =
             static_cast<std::uint16_t>(i.bytes[i.newHeader + 0x26] | (i.bytes[i.newHeader + 0x27] << 8));
         // NE marks a missing resource table by giving it the same offset as the resident name
         // table that follows.
         Put16(i.bytes, i.newHeader + 0x24, residentNames);
     }},
    {"alignment shift of 40", [](Image& i) { Put16(i.bytes, i.resourceTable, 40); }},
    {"alignment shift of 0", [](Image& i) { Put16(i.bytes, i.resourceTable, 0); }},
    {"65535 resources of the first type", [](Image& i) { Put16(i.bytes, i.resourceTable + 4, 0xFFFF); }},
    {"no version type and no end of the table",
     [](Image& i) {
         // A type header is 8 bytes before its first name entry: type id, count, 4 reserved bytes.
         Put16(i.bytes, i.versionNameInfo - 8, 0x8011);
         // A name entry has 12 bytes; the zero word after it ends the table, and any other value
         // reads as one more type.
         Put16(i.bytes, i.versionNameInfo + 12, 0x8005);
     }},
    {"version type without resources", [](Image& i) { Put16(i.bytes, i.versionNameInfo - 6, 0); }},
    {"version resource past the end", [](Image& i) { Put16(i.bytes, i.versionNameInfo, 0xFFFF); }},
    {"version resource at offset 0", [](Image& i) { Put16(i.bytes, i.versionNameInfo, 0); }},
    {"version resource of length 0", [](Image& i) { Put16(i.bytes, i.versionNameInfo + 2, 0); }},
    {"version resource shorter than its root block", [](Image& i) { Put16(i.bytes, i.versionNameInfo + 2, 2); }},
    {"root block longer than the file", [](Image& i) { Put16(i.bytes, i.versionData, 0xFFFF); }},
    {"another root key", [](Image& i) { i.bytes[i.versionData + 4] = 'W'; }},
    {"fixed file information without its signature", [](Image& i) { i.bytes[i.versionData + 20] ^= 0xFF; }},
};

TEST(NeResourcesTest, DamageGivesNoVersion) {
    const Image pristine = BuildNe(BuildVersionResource(VersionFields{}, VersionLayout::Narrow16));
    // Without this check a builder that wrote unreadable images would let the whole table pass.
    ASSERT_TRUE(ReadVersionResource(MemoryByteSource(pristine.bytes)));
    for (const NeDamage& damage : neDamages) {
        Image image = pristine;
        damage.apply(image);
        EXPECT_FALSE(ReadVersionResource(MemoryByteSource(image.bytes))) << damage.name;
    }
}

}  // namespace
}  // namespace platform::version::test
