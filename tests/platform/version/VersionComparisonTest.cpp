// Which differences between a new file and the installed one stop VerInstallFileA.
#include "platform/version/VersionComparison.h"
#include "platform/version/VersionFlags.h"

#include <gtest/gtest.h>

namespace platform::version::test {
namespace {

// Both sides of a row start from this base, whose version numbers are the arguments. It has a
// translation, so a changed language or code page counts unless a row turns the translation off.
FileVersionInfo Version(std::uint32_t ms, std::uint32_t ls) {
    FileVersionInfo info;
    info.fileVersionMS = ms;
    info.fileVersionLS = ls;
    info.fileType = 2;
    info.hasTranslation = true;
    info.language = 0x0409;
    info.codePage = 1252;
    return info;
}

// The info is taken by value, so the change acts on a copy and the shared installed one stays
// intact for the later rows.
template <typename Change>
FileVersionInfo With(FileVersionInfo info, Change change) {
    change(info);
    return info;
}

// A row expects 0 when nothing stands against the new file; otherwise VIF_MISMATCH comes together
// with the flag for each difference found.
TEST(VersionComparisonTest, Table) {
    const FileVersionInfo installed = Version(0x00020005, 0x00030000);
    struct Case {
        const char* name;
        std::optional<FileVersionInfo> newFile;
        std::optional<FileVersionInfo> installed;
        std::uint32_t expected;
    };
    // The high part decides before the low one: 0x00020004 with 0xFFFFFFFF is older than
    // 0x00020005 with 0x00030000, though its low part is larger. Differences add up, as in the row
    // that is both older and in another language.
    const Case cases[] = {
        {"newer", Version(0x00020006, 0), installed, 0},
        {"equal", installed, installed, 0},
        {"older in the high part", Version(0x00020004, 0xFFFFFFFF), installed, VIF_SRCOLD | VIF_MISMATCH},
        {"older in the low part only", Version(0x00020005, 0x00020009), installed, VIF_SRCOLD | VIF_MISMATCH},
        {"newer in the high part, lower low part", Version(0x00030000, 0), installed, 0},
        {"only the product version older", With(installed, [](auto& v) { v.productVersionMS = 0; }), installed, 0},
        {"another language", With(installed, [](auto& v) { v.language = 0x0407; }), installed,
         VIF_DIFFLANG | VIF_MISMATCH},
        {"another code page", With(installed, [](auto& v) { v.codePage = 850; }), installed,
         VIF_DIFFLANG | VIF_MISMATCH},
        {"new file without a translation",
         With(installed,
              [](auto& v) {
                  v.hasTranslation = false;
                  // The language differs from the installed 0x0409, so a comparison that ignored
                  // hasTranslation would report VIF_DIFFLANG here.
                  v.language = 7;
              }),
         installed, 0},
        {"installed file without a translation", installed,
         With(installed,
              [](auto& v) {
                  v.hasTranslation = false;
                  // The same trap on the other side: one missing translation is enough to leave
                  // languages out.
                  v.language = 7;
              }),
         0},
        {"another file type", With(installed, [](auto& v) { v.fileType = 1; }), installed, VIF_DIFFTYPE | VIF_MISMATCH},
        {"another subtype", With(installed, [](auto& v) { v.fileSubtype = 4; }), installed,
         VIF_DIFFTYPE | VIF_MISMATCH},
        {"older and another language", With(Version(0x00010000, 0), [](auto& v) { v.language = 0x0407; }), installed,
         VIF_SRCOLD | VIF_DIFFLANG | VIF_MISMATCH},
        {"new file without a version", std::nullopt, installed, 0},
        {"installed file without a version", Version(0, 0), std::nullopt, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareVersions(c.newFile, c.installed), c.expected) << c.name;
}

}  // namespace
}  // namespace platform::version::test
