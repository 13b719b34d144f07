// mkshortcut through the built setup-engine: the optional fields, the show command and
// the failure that ends the run.
#include "tests/support/ScriptCase.h"
#include "tests/support/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using platform::shell::test::LnkInfo;
using platform::shell::test::ShowCommandOf;

// Checks mkshortcut by running a script and reading back the link file it wrote. A table of cases
// varies the optional strings and the show command, and one test body compares each link with the
// fields listed for its case. Two further tests cover the ways the command ends a run: a link that
// cannot be written and lines that do not parse.
struct ShortcutCase {
    const char* name;
    std::string line;
    std::map<std::string, std::string> fields;  // lnkinfo's fields that must be there, or absent when ""
    std::uint32_t showCommand;
};

class MkShortcutFields : public testing::TestWithParam<ShortcutCase> {};

TEST_P(MkShortcutFields, WritesTheFieldsGivenAndNoOthers) {
    EngineRun run;
    run.WriteScript(Lines({GetParam().line, "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "");
    // Not const, because reading a field with [] may add an empty entry to the map; absence is
    // therefore tested with count before any such read of the name.
    auto info = LnkInfo(run.DriveC() / "app.lnk");
    EXPECT_EQ(info["Local path"], "C:\\MV\\APP.EXE");
    for (const auto& [name, value] : GetParam().fields) {
        if (value.empty())
            EXPECT_EQ(info.count(name), 0u) << name;
        else
            EXPECT_EQ(info[name], value) << name;
    }
    // The show command is taken from the bytes of the link file and not from the fields above.
    EXPECT_EQ(ShowCommandOf(ReadHostFile(run.DriveC() / "app.lnk")), GetParam().showCommand);
}

// After the target and the link come up to three strings, for arguments, working directory and
// description, and a number at any point among them sets the show command and ends the list. An
// empty string holds its place without writing a field, which is how the last case reaches the
// description. Without a number the show command is 1.
INSTANTIATE_TEST_SUITE_P(
    Fields, MkShortcutFields,
    testing::Values(
        ShortcutCase{"All",
                     "mkshortcut 'C:\\MV\\APP.EXE' 'C:\\app.lnk' '/cfg \"a b\"' 'C:\\MV' 'Morvane Client' 3",
                     {{"Command line arguments", "/cfg \"a b\""},
                      {"Working directory", "C:\\MV"},
                      {"Description", "Morvane Client"}},
                     3},
        ShortcutCase{"TargetAndLinkOnly",
                     "mkshortcut 'C:\\MV\\APP.EXE' 'C:\\app.lnk'",
                     {{"Command line arguments", ""}, {"Working directory", ""}, {"Description", ""}},
                     1},
        ShortcutCase{"EmptyArgumentsAndShow",
                     "mkshortcut 'C:\\MV\\APP.EXE' 'C:\\app.lnk' '' 3",
                     {{"Command line arguments", ""}},
                     3},
        ShortcutCase{"ShowOnly",
                     "mkshortcut 'C:\\MV\\APP.EXE' 'C:\\app.lnk' 7",
                     {{"Command line arguments", ""}, {"Working directory", ""}, {"Description", ""}},
                     7},
        ShortcutCase{"EmptyStringsAreSkipped",
                     "mkshortcut 'C:\\MV\\APP.EXE' 'C:\\app.lnk' '' '' 'Only text'",
                     {{"Command line arguments", ""}, {"Working directory", ""}, {"Description", "Only text"}},
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MkShortcutCommand, LinkInAMissingDirectoryEndsTheRun) {
    EngineRun run;
    // The target goes through a variable so that the error line can show it expanded.
    run.WriteScript(Lines({"set T 'C:\\MV\\APP.EXE'", "mkshortcut '%T%' 'C:\\nodir\\app.lnk'", "set AFTER 1", "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.stdErr, FatalLine(2, "mkshortcut failed obj=C:\\MV\\APP.EXE link=C:\\nodir\\app.lnk"));
    // The missing directory must not be created on the way to the failure.
    EXPECT_FALSE(fs::exists(run.DriveC() / "nodir"));
}

TEST(MkShortcutCommand, SyntaxErrors) {
    // The link must be a string, so a number in its place is a syntax error. Anything after a
    // number, or a fourth optional string, is an extra argument instead.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mkshortcut 'C:\\A.EXE'", "Syntax error"},
        {"mkshortcut 'C:\\A.EXE' 3", "Syntax error"},
        {"mkshortcut A 'C:\\a.lnk'", "Syntax error"},
        {"mkshortcut 'C:\\A.EXE' 'C:\\a.lnk' 'a' 'w' 'd' 'extra'", "Extra characters on line"},
        {"mkshortcut 'C:\\A.EXE' 'C:\\a.lnk' 3 'late'", "Extra characters on line"},
    };
    // Each line gets a machine of its own, so nothing left by one case can affect the next.
    for (const auto& [line, error] : cases) {
        EngineRun run;
        run.WriteScript(Lines({line, "exit"}));
        const RunResult result = run.Run();
        EXPECT_EQ(result.exitCode, 1) << line;
        EXPECT_EQ(result.stdErr, FatalLine(1, error)) << line;
    }
}

}  // namespace
}  // namespace e2e
