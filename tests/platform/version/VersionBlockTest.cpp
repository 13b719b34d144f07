// The VS_VERSIONINFO tree on its own: damaged children cost the translation, never the
// fixed file information, and never end in a loop.
#include "platform/version/VersionBlock.h"
#include "tools/peimage/ImageBuilder.h"

#include <gtest/gtest.h>

namespace platform::version::test {
namespace {

using namespace tools::peimage;

// Offsets in the 32-bit tree that BuildVersionResource writes: the root's header and
// key, the fixed file information, then StringFileInfo and VarFileInfo.
constexpr std::size_t StringFileInfo = 40 + 52;

// Finds the second child of the root by stepping over StringFileInfo: its start, 92, plus its
// length, rounded up to a multiple of 4. A length of 101 ends at 193 and gives 196. The length is
// read from the resource, so this has to run before a test damages that field.
std::size_t VarFileInfo(const std::vector<std::uint8_t>& resource) {
    const std::size_t length = resource[StringFileInfo] | (resource[StringFileInfo + 1] << 8);
    return (StringFileInfo + length + 3) & ~std::size_t{3};
}

// The Translation block: VarFileInfo's header (6 bytes), its key "VarFileInfo" (24 bytes)
// and padding to 32.
std::size_t Translation(const std::vector<std::uint8_t>& resource) { return VarFileInfo(resource) + 32; }

// The high word of fileVersionMS is the major version and the low word the minor one, so this is
// version 3.2, with the French language and code page 1252.
VersionFields SampleFields() {
    VersionFields fields;
    fields.fileVersionMS = 0x00030002;
    fields.language = 0x040C;
    fields.codePage = 1252;
    return fields;
}

// The translation is in the second child, so the parser has to step over StringFileInfo to reach
// it.
TEST(VersionBlockTest, ReadsTheTranslationPastStringFileInfo) {
    const auto resource = BuildVersionResource(SampleFields(), VersionLayout::Wide32);
    const auto info = ParseVersionBlock(resource, VersionLayout::Wide32);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasTranslation);
    EXPECT_EQ(info->language, 0x040C);
    EXPECT_EQ(info->codePage, 1252);
}

// Overwrites the length word at the start of one block. The position is a function because it
// depends on the lengths in the resource; lambdas without captures convert to this pointer type.
struct ChildDamage {
    const char* name;
    std::size_t (*offset)(const std::vector<std::uint8_t>&);
    std::uint16_t length;
};

TEST(VersionBlockTest, DamagedChildrenCostOnlyTheTranslation) {
    // Damage to StringFileInfo also costs the translation, because its length is what leads to
    // VarFileInfo. A length of 8 covers the 6-byte header and a single character of the key.
    const ChildDamage damages[] = {
        {"StringFileInfo of length 0", [](const auto&) { return StringFileInfo; }, 0},
        {"StringFileInfo past the root", [](const auto&) { return StringFileInfo; }, 0xFFF0},
        {"VarFileInfo of length 0", VarFileInfo, 0},
        {"Translation of length 0", Translation, 0},
        {"Translation past VarFileInfo", Translation, 0x400},
        {"Translation shorter than its key", Translation, 8},
    };
    const auto pristine = BuildVersionResource(SampleFields(), VersionLayout::Wide32);
    for (const ChildDamage& damage : damages) {
        auto resource = pristine;
        // The offset is computed before Put16 changes anything, so it still comes from intact
        // lengths.
        Put16(resource, damage.offset(resource), damage.length);
        const auto info = ParseVersionBlock(resource, VersionLayout::Wide32);
        ASSERT_TRUE(info) << damage.name;
        // The fixed information comes before the children and does not depend on them.
        EXPECT_EQ(info->fileVersionMS, 0x00030002u) << damage.name;
        EXPECT_FALSE(info->hasTranslation) << damage.name;
    }
}

TEST(VersionBlockTest, TranslationValueTooShort) {
    auto resource = BuildVersionResource(SampleFields(), VersionLayout::Wide32);
    // The word at +2 is the length of the value. A translation takes 4 bytes, language and code
    // page, so 2 cover only the language.
    Put16(resource, Translation(resource) + 2, 2);
    const auto info = ParseVersionBlock(resource, VersionLayout::Wide32);
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->hasTranslation);
}

// The root's length covers the whole tree, so a cut anywhere is refused, even one after the
// complete fixed information. Sizes run from 0 to one byte less than the full tree.
TEST(VersionBlockTest, EveryPrefixOfTheTreeGivesNoVersion) {
    for (VersionLayout layout : {VersionLayout::Narrow16, VersionLayout::Wide32}) {
        const auto resource = BuildVersionResource(SampleFields(), layout);
        ASSERT_TRUE(ParseVersionBlock(resource, layout));
        for (std::size_t size = 0; size < resource.size(); ++size)
            EXPECT_FALSE(ParseVersionBlock(std::span(resource.data(), size), layout)) << size;
    }
}

}  // namespace
}  // namespace platform::version::test
