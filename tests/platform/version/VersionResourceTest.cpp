// The reader on whole images: the right version out of PE32, PE32+ and NE files, and
// no version out of anything else.
#include "platform/version/MemoryByteSource.h"
#include "platform/version/VersionResource.h"
#include "tools/peimage/ImageBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::version::test {
namespace {

using namespace tools::peimage;

std::optional<FileVersionInfo> Read(const std::vector<std::uint8_t>& bytes) {
    return ReadVersionResource(MemoryByteSource(bytes));
}

VersionFields DistinctFields() {
    // Every field differs from the others, so a field read from the wrong place shows.
    VersionFields fields;
    fields.fileVersionMS = 0x00040003;
    fields.fileVersionLS = 0x00020001;
    fields.productVersionMS = 0x00080007;
    fields.productVersionLS = 0x00060005;
    fields.fileType = 3;     // VFT_DRV
    fields.fileSubtype = 6;  // VFT2_DRV_NETWORK
    fields.language = 0x0407;
    fields.codePage = 850;
    return fields;
}

void ExpectFields(const std::optional<FileVersionInfo>& info, const VersionFields& fields) {
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->fileVersionMS, fields.fileVersionMS);
    EXPECT_EQ(info->fileVersionLS, fields.fileVersionLS);
    EXPECT_EQ(info->productVersionMS, fields.productVersionMS);
    EXPECT_EQ(info->productVersionLS, fields.productVersionLS);
    EXPECT_EQ(info->fileType, fields.fileType);
    EXPECT_EQ(info->fileSubtype, fields.fileSubtype);
    EXPECT_EQ(info->hasTranslation, fields.translation);
    if (fields.translation) {
        EXPECT_EQ(info->language, fields.language);
        EXPECT_EQ(info->codePage, fields.codePage);
    }
}

TEST(VersionResourceTest, Pe32) {
    const VersionFields fields = DistinctFields();
    ExpectFields(Read(BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), false).bytes), fields);
}

TEST(VersionResourceTest, Pe32Plus) {
    const VersionFields fields = DistinctFields();
    ExpectFields(Read(BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), true).bytes), fields);
}

TEST(VersionResourceTest, Ne) {
    const VersionFields fields = DistinctFields();
    ExpectFields(Read(BuildNe(BuildVersionResource(fields, VersionLayout::Narrow16)).bytes), fields);
}

TEST(VersionResourceTest, WithoutTranslation) {
    VersionFields fields = DistinctFields();
    fields.translation = false;
    ExpectFields(Read(BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), false).bytes), fields);
    ExpectFields(Read(BuildNe(BuildVersionResource(fields, VersionLayout::Narrow16)).bytes), fields);
}

// A 16-bit tree in a PE file or a 32-bit one in an NE file is not what either format holds.
TEST(VersionResourceTest, LayoutFollowsTheFormat) {
    const VersionFields fields = DistinctFields();
    EXPECT_FALSE(Read(BuildPe(BuildVersionResource(fields, VersionLayout::Narrow16), false).bytes));
    EXPECT_FALSE(Read(BuildNe(BuildVersionResource(fields, VersionLayout::Wide32)).bytes));
}

TEST(VersionResourceTest, NotAnImage) {
    const std::string text = "MZ is where this text starts, but it is no program at all.";
    const std::vector<std::uint8_t> cases[] = {
        {}, {'M'}, {'M', 'Z'}, std::vector<std::uint8_t>(text.begin(), text.end()), std::vector<std::uint8_t>(4096, 0),
    };
    for (const auto& bytes : cases) EXPECT_FALSE(Read(bytes)) << bytes.size() << " bytes";
}

TEST(VersionResourceTest, ImageWithoutResources) {
    Image image = BuildPe(BuildVersionResource(DistinctFields(), VersionLayout::Wide32), false);
    Put32(image.bytes, image.resourceDataDirectory, 0);
    Put32(image.bytes, image.resourceDataDirectory + 4, 0);
    EXPECT_FALSE(Read(image.bytes));
}

// Every prefix of an image lacks something the version needs: none may read past its end.
TEST(VersionResourceTest, EveryTruncationGivesNoVersion) {
    const VersionFields fields = DistinctFields();
    const Image images[] = {
        BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), false),
        BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), true),
        BuildNe(BuildVersionResource(fields, VersionLayout::Narrow16)),
    };
    for (const Image& image : images) {
        ASSERT_TRUE(Read(image.bytes));
        for (std::size_t size = 0; size < image.versionEnd; ++size) {
            std::vector<std::uint8_t> prefix(image.bytes.begin(), image.bytes.begin() + static_cast<long>(size));
            EXPECT_FALSE(Read(prefix)) << "cut at " << size;
        }
    }
}

// Any one damaged byte of the headers and directories gives the version or none, never
// another one: offsets that go astray must not find data that merely looks right.
TEST(VersionResourceTest, DamagedHeaderBytesGiveTheVersionOrNone) {
    const VersionFields fields = DistinctFields();
    const Image images[] = {
        BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), false),
        BuildPe(BuildVersionResource(fields, VersionLayout::Wide32), true),
        BuildNe(BuildVersionResource(fields, VersionLayout::Narrow16)),
    };
    for (const Image& image : images) {
        const auto original = Read(image.bytes);
        ASSERT_TRUE(original);
        for (std::size_t offset = 0; offset < image.versionData; ++offset) {
            for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::vector<std::uint8_t> damaged = image.bytes;
                damaged[offset] = value;
                const auto info = Read(damaged);
                if (info) {
                    EXPECT_EQ(*info, *original) << "byte " << offset << " = " << int(value);
                }
            }
        }
    }
}

}  // namespace
}  // namespace platform::version::test
