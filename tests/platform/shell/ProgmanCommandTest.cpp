// Program Manager's execute language read into commands.
#include "platform/shell/ProgmanCommand.h"

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

// Feeds execute strings to the parser and compares each command it returns, in order, with a
// table. The parser doesn't stop at bad input: a faulty stretch becomes a command of its own that
// carries an error, and reading goes on behind it where it can. An Expected with an empty error is
// a well-formed command.
struct Expected {
    // The exact source of the command with its brackets; blanks and line ends between commands
    // belong to none.
    std::string text;
    std::string name;
    std::vector<std::string> arguments;
    std::string error;
};

struct ParseCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string input;
    std::vector<Expected> commands;
};

class ProgmanCommandTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ProgmanCommandTest, ReadsCommandsInOrder) {
    const std::vector<ProgmanCommand> commands = ParseProgmanCommands(GetParam().input);
    // Ends the test on a different count, since the loop indexes both lists with the same i.
    ASSERT_EQ(commands.size(), GetParam().commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Expected& expected = GetParam().commands[i];
        EXPECT_EQ(commands[i].text, expected.text) << i;
        EXPECT_EQ(commands[i].name, expected.name) << i;
        EXPECT_EQ(commands[i].arguments, expected.arguments) << i;
        EXPECT_EQ(commands[i].error, expected.error) << i;
    }
}

// Unquoted arguments lose the blanks around them, while wholly quoted ones lose their quotes and
// keep what is inside. Quotes within a longer argument stay, and a comma between them doesn't
// split. A command with an error has no arguments, even if some were read. In
// [CreateGroup(X][Reload] the parser skips to the first ] and still finds Reload, whereas in
// [CreateGroup(X[Reload] that ] is the last character, so one faulty command swallows both. An
// unclosed quote takes everything to the end.
INSTANTIATE_TEST_SUITE_P(
    Language, ProgmanCommandTest,
    ::testing::Values(
        ParseCase{"Empty", "  ", {}},
        ParseCase{"NoArguments",
                  "[ExitProgman] [Reload()]",
                  {{"[ExitProgman]", "ExitProgman", {}, ""}, {"[Reload()]", "Reload", {}, ""}}},
        ParseCase{"SeveralCommands",
                  "[CreateGroup(Morvane)]\r\n[ShowGroup( Morvane , 1 )]",
                  {{"[CreateGroup(Morvane)]", "CreateGroup", {"Morvane"}, ""},
                   {"[ShowGroup( Morvane , 1 )]", "ShowGroup", {"Morvane", "1"}, ""}}},
        ParseCase{"QuotedArgumentsKeepCommasBracketsAndBlanks",
                  R"([AddItem("C:\Program Files\MV\MV.EXE /a,b", " Morvane [Client] ",,0)])",
                  {{R"([AddItem("C:\Program Files\MV\MV.EXE /a,b", " Morvane [Client] ",,0)])",
                    "AddItem",
                    {R"(C:\Program Files\MV\MV.EXE /a,b)", " Morvane [Client] ", "", "0"},
                    ""}}},
        ParseCase{
            "EmptyArgumentsAreKept", "[AddItem(a.exe,,)]", {{"[AddItem(a.exe,,)]", "AddItem", {"a.exe", "", ""}, ""}}},
        ParseCase{"ExtraBracketsAreNoName",
                  "[[CreateGroup(X)]]",
                  {{"[[CreateGroup(X)]", "", {}, "no command name"}, {"]", "", {}, "text outside brackets"}}},
        ParseCase{"TextOutsideBrackets",
                  "CreateGroup(X)[Reload]",
                  {{"CreateGroup(X)", "", {}, "text outside brackets"}, {"[Reload]", "Reload", {}, ""}}},
        ParseCase{"MissingParenthesisSkipsToTheClosingBracket",
                  "[CreateGroup(X][Reload]",
                  {{"[CreateGroup(X]", "CreateGroup", {}, "expected ',' or ')'"}, {"[Reload]", "Reload", {}, ""}}},
        ParseCase{
            "QuotesInsideAnArgumentAreKept",
            R"([AddItem("C:\My Dir\A.EXE" /x "1,2",A)])",
            {{R"([AddItem("C:\My Dir\A.EXE" /x "1,2",A)])", "AddItem", {R"("C:\My Dir\A.EXE" /x "1,2")", "A"}, ""}}},
        ParseCase{"UnclosedQuoteTakesTheRest",
                  R"([CreateGroup("X)][Reload])",
                  {{R"([CreateGroup("X)][Reload])", "CreateGroup", {}, "missing closing quote"}}},
        ParseCase{"BracketInsideArguments",
                  "[CreateGroup(X[Reload]",
                  {{"[CreateGroup(X[Reload]", "CreateGroup", {}, "expected ',' or ')'"}}},
        ParseCase{"MissingClosingBracket", "[Reload()", {{"[Reload()", "Reload", {}, "missing ']'"}}},
        ParseCase{"EndInsideArguments", "[AddItem(a", {{"[AddItem(a", "AddItem", {}, "missing ')'"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::shell
