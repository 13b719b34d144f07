/*
 * Checks the script file on its own: loading and cutting into lines, the checksum line, jumps to
 * labels and the return stack. A test writes setup.dat to the media drive, loads it into a local
 * ScriptFile and reads on with NextLine, which gives nullopt at the end. Jumps and returns move
 * the same read position that NextLine advances, so the order of the calls matters throughout.
 */
#include "engine/ScriptFile.h"

#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using ScriptFileTest = testing::EngineFixture;

std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps "\r\n" as two characters, so the line endings can be compared exactly.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ScriptChecksumTest, FoldsKnownSums) {
    // The result is 65535 minus the sum's low 16 bits: 294 gives 65241, and -23, whose low bits
    // are 65513, gives 22.
    EXPECT_EQ(ScriptFile::FoldChecksum(97 + 98 + 99), 65241);
    EXPECT_EQ(ScriptFile::FoldChecksum(static_cast<std::uint32_t>(-23)), 22);
}

TEST_F(ScriptFileTest, ReadsLinesInPiecesOf511) {
    // 600 characters become pieces of 511 and 89. The 511 b's fill a piece exactly, so the line
    // break left behind them yields an empty line of its own: 5 lines in all.
    WriteFile(Media() / "setup.dat", std::string(600, 'a') + "\r\n" + std::string(511, 'b') + "\nlast");
    ScriptFile script;
    script.Load("D:\\setup.dat");
    EXPECT_EQ(script.Count(), 5u);
    EXPECT_EQ(script.NextLine()->size(), 511u);
    EXPECT_EQ(script.NextLine()->size(), 89u);
    EXPECT_EQ(script.NextLine()->size(), 511u);
    EXPECT_EQ(script.NextLine(), "");
    EXPECT_EQ(script.NextLine(), "last");
    EXPECT_EQ(script.NextLine(), std::nullopt);
    EXPECT_EQ(Reports(), "");
}

TEST_F(ScriptFileTest, RewritesTheAutomaticChecksumLineAsTheSecondLine) {
    WriteFile(Media() / "setup.dat", "abc\n; comment\n\nscriptchecksum \"auto_calculate_checksum\" 1\n");
    ScriptFile script;
    script.Load("D:\\setup.dat");
    script.UpdateChecksum("D:\\setup.dat");
    // 65241 is the sum of "abc" alone, so neither the comment nor the checksum line itself counts.
    // The line moves up to second place and the endings become "\r\n".
    EXPECT_EQ(ReadAll(Media() / "setup.dat"),
              "abc\r\nscriptchecksum \"auto_calculate_checksum\" 65241\r\n; comment\r\n\r\n");
    EXPECT_EQ(Reports(), "");
}

TEST_F(ScriptFileTest, ReportsMalformedAndRepeatedChecksumLines) {
    WriteFile(Media() / "setup.dat", "scriptchecksum 12\nscriptchecksum 13\nscriptchecksum word\n");
    ScriptFile script;
    script.Load("D:\\setup.dat");
    script.UpdateChecksum("D:\\setup.dat");
    EXPECT_EQ(Reports(), "Fatal Error: Bad Checksum.\nFatal Error: Bad Checksum.\n");
}

TEST_F(ScriptFileTest, LabelsAreFoundWithoutRegardToCase) {
    WriteFile(Media() / "setup.dat", "x\n:Start\ny\n:start \nz\n:last");
    ScriptFile script;
    script.Load("D:\\setup.dat");
    // Of the two labels that match, the first is taken, and reading goes on behind it.
    script.GotoLabel(std::string("START"));
    EXPECT_EQ(script.NextLine(), "y");
    EXPECT_EQ(script.LineNumber(), 3);
    script.GotoLabel(std::string("last"));
    EXPECT_EQ(script.NextLine(), std::nullopt);
    // No label means back to the top of the script.
    script.GotoLabel(std::nullopt);
    EXPECT_EQ(script.NextLine(), "x");
    EXPECT_EQ(Reports(), "");
    script.GotoLabel(std::string("Nowhere"));
    EXPECT_EQ(Reports(), "Fatal Error: Label not found: Nowhere\n");
    // A failed jump leaves the position where it was, just after "x".
    EXPECT_EQ(script.NextLine(), ":Start");
}

TEST_F(ScriptFileTest, ReturnStackAndLineNumbers) {
    WriteFile(Media() / "setup.dat", "a\nb\nc\n..\nd");
    ScriptFile script;
    script.Load("D:\\setup.dat");
    script.NextLine();
    // Saves the position after "a"; PopReturn later brings the line number back from 4 to 1.
    script.PushReturn();
    EXPECT_EQ(script.NextLine(), "b");
    EXPECT_EQ(script.NextLine(), "c");
    EXPECT_EQ(script.NextLine(), std::nullopt);
    EXPECT_EQ(script.LineNumber(), 4);
    script.PopReturn();
    EXPECT_EQ(script.LineNumber(), 1);
    script.PopReturn();
    EXPECT_EQ(Reports(), "Fatal Error: Script return stack is empty\n");
}

TEST_F(ScriptFileTest, MissingScriptIsAFatalErrorWithoutPosition) {
    ScriptFile script;
    script.Load("D:\\none.dat");
    EXPECT_EQ(Reports(), "Fatal Error: Unable to load script: D:\\none.dat\n");
    // After a failed load the object can still be read and behaves like an empty script.
    EXPECT_EQ(script.NextLine(), std::nullopt);
}

}  // namespace
}  // namespace engine
