// The INI lines a run changed, as the change plan shows them.
#include "platform/journal/IniLines.h"

#include <gtest/gtest.h>

namespace platform::journal {
namespace {

// Checks how two texts of an INI file are compared. Each DiffCase runs DiffIniLines on a before
// and an after text and states the changes in the order they must come, while a separate test
// covers AddedSectionLines, which looks at one section and counts repeated keys. In a change, no
// value means the line is absent on that side, which differs from a key with an empty value.
struct DiffCase {
    const char* name;
    const char* before;
    const char* after;
    std::vector<IniLineChange> expected;
};

bool operator==(const IniLineChange& a, const IniLineChange& b) {
    return a.section == b.section && a.key == b.key && a.before == b.before && a.after == b.after;
}

class IniDiff : public testing::TestWithParam<DiffCase> {};

TEST_P(IniDiff, ListsChangedAddedAndRemovedLines) {
    const DiffCase& c = GetParam();
    const std::vector<IniLineChange> changes = DiffIniLines(c.before, c.after);
    // Stops on a count mismatch, since the loop indexes the expected list by the position in the
    // actual one.
    ASSERT_EQ(changes.size(), c.expected.size());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_TRUE(changes[i] == c.expected[i])
            << i << ": [" << changes[i].section << "] " << changes[i].key << " " << changes[i].before.value_or("-")
            << " -> " << changes[i].after.value_or("-");
    }
}

// "load=" has the empty text as its old value, not a missing one. "x = y " gives key x and value
// y, without the blanks. In the repeated-key case both sides compare k=1, so 2 becoming 3 goes
// unreported.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniDiff,
    testing::Values(DiffCase{"Same", "[a]\r\nk=v\r\n", "[a]\r\nk=v\r\n", {}},
                    DiffCase{"ChangedValue",
                             "[windows]\r\nload=\r\n",
                             "[windows]\r\nload=C:\\X.EXE\r\n",
                             {{"windows", "load", "", "C:\\X.EXE"}}},
                    DiffCase{"AddedSectionAndKey",
                             "[a]\nk=v\n",
                             "[a]\nk=v\nn=1\n[B]\nx = y \n",
                             {{"a", "n", std::nullopt, "1"}, {"B", "x", std::nullopt, "y"}}},
                    DiffCase{"RemovedKey", "[a]\nk=v\nold=1\n", "[a]\nk=v\n", {{"a", "old", "1", std::nullopt}}},
                    DiffCase{"NamesWithoutRegardToCase", "[Sec]\nKey=1\n", "[SEC]\nkey=1\n", {}},
                    DiffCase{"FirstOfARepeatedKeyCounts", "[a]\nk=1\nk=2\n", "[a]\nk=1\nk=3\n", {}},
                    DiffCase{"CommentsAndLinesOutsideSectionsAreNoKeys", "k=1\n;c=1\n", "k=2\n;c=2\n[a]\n", {}},
                    DiffCase{"NewFile", "", "[a]\nk=v\n", {{"a", "k", std::nullopt, "v"}}}),
    [](const testing::TestParamInfo<DiffCase>& info) { return info.param.name; });

TEST(IniAddedSectionLines, CountsRepeatedKeysOfOneSection) {
    const std::string before = "[Rename]\nNUL=C:\\A.TMP\n";
    // The first NUL line was there before, so just the second counts as added; [Other] is left
    // out, and "rename" matches [Rename].
    const std::string after = "[Rename]\nNUL=C:\\A.TMP\nNUL=C:\\B.TMP\nC:\\X.DLL=C:\\X.TMP\n[Other]\nk=v\n";
    const std::vector<IniLine> added = AddedSectionLines(before, after, "rename");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].key, "NUL");
    EXPECT_EQ(added[0].value, "C:\\B.TMP");
    EXPECT_EQ(added[1].key, "C:\\X.DLL");
    EXPECT_EQ(added[1].value, "C:\\X.TMP");
}

}  // namespace
}  // namespace platform::journal
