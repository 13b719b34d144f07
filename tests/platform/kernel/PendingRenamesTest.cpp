// The [Rename] lines of WININIT.INI: parsed line by line, repeated keys kept in file order.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/PendingRenames.h"

namespace platform::kernel::test {
namespace {

namespace fs = std::filesystem;

using Renames = std::vector<PendingRename>;

// Rows give a whole file text and the exact list expected from it. The lists are compared as
// vectors, so order and duplicates count: the first row has the key NUL twice, and both entries
// must survive in their places.
TEST(PendingRenamesParse, KeepsEveryLineOfTheSectionInFileOrder) {
    struct Case {
        const char* name;
        std::string text;
        Renames expected;
    };
    // A section name matches without regard to case or to blanks inside the brackets, so "[ RENAME
    // ]" continues the list. An entry needs a key before "="; an empty value is kept, as in
    // "C:\EMPTY=".
    const std::vector<Case> cases = {
        {"repeated keys, comments and other sections around",
         "[CombineVxDs]\r\nC:\\X=C:\\Y\r\n\r\n[rename]\r\n; first the deletions\r\nNUL=C:\\A.TMP\r\n"
         "C:\\WINDOWS\\SYSTEM\\FOO.DLL=C:\\WINDOWS\\SYSTEM\\FOO.TMP\r\n\r\nNUL=C:\\B.TMP\r\n"
         "[Other]\r\nNUL=C:\\NOT.TMP\r\n",
         {{"NUL", "C:\\A.TMP"},
          {"C:\\WINDOWS\\SYSTEM\\FOO.DLL", "C:\\WINDOWS\\SYSTEM\\FOO.TMP"},
          {"NUL", "C:\\B.TMP"}}},
        {"a second section of the name continues the list",
         "[Rename]\nC:\\1=C:\\1.TMP\n[Other]\nC:\\2=C:\\2.TMP\n[ RENAME ]\nC:\\3=C:\\3.TMP",
         {{"C:\\1", "C:\\1.TMP"}, {"C:\\3", "C:\\3.TMP"}}},
        {"blanks around the parts dropped, lone CR ends a line",
         "  [Rename]  \r  C:\\A.DLL  =  C:\\A.TMP  \rnul=C:\\b c.tmp",
         {{"C:\\A.DLL", "C:\\A.TMP"}, {"nul", "C:\\b c.tmp"}}},
        {"lines without a key or without = are no renames",
         "[Rename]\nC:\\ALONE\n=C:\\X.TMP\nC:\\EMPTY=\n",
         {{"C:\\EMPTY", ""}}},
        {"no [Rename] section", "[Other]\nC:\\A=C:\\B\n", {}},
        {"lines before any section", "C:\\A=C:\\B\n[Rename]\n", {}},
        {"empty text", "", {}},
    };
    // The row's name is printed on a mismatch, and the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(ParsePendingRenames(c.text), c.expected) << c.name;
}

// The whole name has to be NUL; "C:\NUL.DLL" merely contains it and stays an ordinary rename.
TEST(PendingRenamesParse, NulInAnyCaseIsADeletion) {
    // The outer parentheses are needed because the preprocessor would split the macro's argument
    // at the comma inside the braces.
    EXPECT_TRUE((PendingRename{"nul", "C:\\X"}.IsDeletion()));
    EXPECT_TRUE((PendingRename{"NUL", "C:\\X"}.IsDeletion()));
    EXPECT_FALSE((PendingRename{"C:\\NUL.DLL", "C:\\X"}.IsDeletion()));
}

using PendingRenamesTest = MachineFixture;

TEST_F(PendingRenamesTest, ReadsWininitOfTheMachine) {
    EXPECT_EQ(WininitPath(), "C:\\WINDOWS\\WININIT.INI");
    // With no WININIT.INI the call succeeds with an empty list, so callers need no special case
    // for a machine without pending renames.
    auto none = PendingRenames();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    // The name is found without regard to case, as the system finds it.
    WriteHostFile(C("windows/wininit.ini"), "[Rename]\r\nNUL=C:\\A.TMP\r\nNUL=C:\\B.TMP\r\n");
    auto renames = PendingRenames();
    ASSERT_TRUE(renames);
    EXPECT_EQ(*renames, (Renames{{"NUL", "C:\\A.TMP"}, {"NUL", "C:\\B.TMP"}}));
}

TEST_F(PendingRenamesTest, UnreadableWininitIsAnError) {
    // A directory in the file's place exists but cannot be read as a file. That must come back as
    // an error, not as the empty list a missing file gives.
    fs::create_directory(C("windows/WININIT.INI"));
    EXPECT_EQ(PendingRenames().Error(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace platform::kernel::test
