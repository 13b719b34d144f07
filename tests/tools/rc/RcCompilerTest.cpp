// Resource scripts with symbols: one number per name, used by the resources and written
// into the header of ids.
#include "tools/rc/RcScript.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>

namespace tools::rc {
namespace {

namespace fs = std::filesystem;

// Each test parses a script from a real file, since ParseRcFile takes a path. The process id in
// the directory name keeps test processes that run at the same time apart.
class RcCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() / ("rc-test-" + std::to_string(::getpid()));
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    RcScript Parse(const std::string& source) {
        // The error messages begin with this file name, so the expected texts of the error test
        // depend on it.
        const fs::path path = directory_ / "test.rc";
        // The unnamed stream is destroyed at the end of the statement, which writes the text out
        // before the parser opens the file.
        std::ofstream(path, std::ios::binary) << source;
        return ParseRcFile(path);
    }

    fs::path directory_;
};

// Uses symbols as a dialog's name, as control ids and as a string id. IDOK and IDCANCEL have no
// #define here and must still give 1 and 2, while NAMED, which has no number, stays a name.
TEST_F(RcCompilerTest, SymbolsStandForTheirNumbersEverywhere) {
    const RcScript script = Parse(
        "#define IDS_HELLO 12  // a comment after the number\n"
        "#define IDD_NUMBERED 108\n"
        "#define IDC_NAME 1001\n"
        "IDD_NUMBERED DIALOG 0, 0, 100, 50\n"
        "BEGIN\n"
        "    EDITTEXT IDC_NAME, 1, 2, 3, 4\n"
        "    DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 3, 4\n"
        "    PUSHBUTTON \"Cancel\", IDCANCEL, 1, 2, 3, 4\n"
        "END\n"
        "NAMED DIALOG 0, 0, 10, 10\n"
        "BEGIN\n"
        "END\n"
        "STRINGTABLE\n"
        "BEGIN\n"
        "    IDS_HELLO, \"hello\"\n"
        "END\n");
    // The size checks are ASSERTs because the lines after them index into the vectors.
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].id, 12u);
    ASSERT_EQ(script.dialogs.size(), 2u);
    EXPECT_EQ(script.dialogs[0].number, 108u);
    // A dialog with a number has an empty name, so the two ways of naming a dialog stay distinct.
    EXPECT_EQ(script.dialogs[0].name, "");
    ASSERT_EQ(script.dialogs[0].controls.size(), 3u);
    EXPECT_EQ(script.dialogs[0].controls[0].id, 1001);
    EXPECT_EQ(script.dialogs[0].controls[1].id, 1);
    EXPECT_EQ(script.dialogs[0].controls[2].id, 2);
    EXPECT_EQ(script.dialogs[1].name, "NAMED");
}

// IDS_B comes before IDC_A as in the script, not sorted, and 0x3E8 is written in decimal as 1000.
// The string table uses IDOK, so its absence shows that using a system symbol does not put it into
// the header.
TEST_F(RcCompilerTest, HeaderHoldsTheScriptsSymbolsInOrderAndNotTheSystems) {
    const std::string header =
        WriteIdsHeader(Parse("#define IDS_B 2\n#define IDC_A 0x3E8\n"
                             "STRINGTABLE\nBEGIN\n    IDOK, \"ok\"\nEND\n"));
    // The text ends with the closing brace, which shows that no further constant follows IDC_A.
    EXPECT_NE(header.find("namespace resources {\n\ninline constexpr int IDS_B = 2;\n"
                          "inline constexpr int IDC_A = 1000;\n\n}"),
              std::string::npos)
        << header;
    EXPECT_EQ(header.find("IDOK"), std::string::npos) << header;
}

TEST_F(RcCompilerTest, BadSymbolsAreErrorsWithTheirLine) {
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"#define A 1\n#define A 2\n", "test.rc(2): A defined twice"},
        {"#define IDOK 5\n", "test.rc(1): IDOK defined twice"},
        {"#include \"resource.h\"\n", "test.rc(1): unsupported directive #include"},
        {"#define A\n1 ICON \"x\"\n", "test.rc(1): #define A without a number"},
        {"#define\nA\n", "test.rc(1): #define without a name"},
        {"STRINGTABLE\nBEGIN\n    UNDEFINED, \"text\"\nEND\n", "test.rc(3): string id expected"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.source);
            // Without this a script that parses without an error would pass unnoticed. It does not
            // stop the loop, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const RcError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.source;
        }
    }
}

}  // namespace
}  // namespace tools::rc
