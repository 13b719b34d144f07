// The manual page made from a help text: each part of the layout in its place, roff's
// special characters escaped, and help texts that break the layout refused.
#include "tools/manpage/HelpToRoff.h"

#include <gtest/gtest.h>

namespace tools::manpage {
namespace {

// Shared by the tests here: the first field appears in capitals in the .TH line, the second with
// its hyphen escaped.
const PageInfo Info{"tool", "setup-engine 1.2.3"};

// The indentation decides what a line becomes. Under "Verbs:", two spaces start an entry (.TP),
// six hold its text, and eight make a literal line that keeps the two extra spaces. An option may
// have its text on its own line after a gap, with the continuation aligned below it. The line
// starting with ".profile" needs "\&" in front, or roff would read it as a request, and the
// backslash of C:\WINDOWS becomes "\e".
TEST(HelpToRoffTest, EveryPartOfTheLayoutBecomesItsMacro) {
    const std::string help =
        "usage: tool DIR make [--fast]\n"
        "       tool --help\n"
        "\n"
        "Makes things.\n"
        "\n"
        "Reads C:\\WINDOWS and writes\n"
        ".profile files.\n"
        "\n"
        "Second paragraph.\n"
        "\n"
        "Verbs:\n"
        "  make [--fast]\n"
        "      Makes the thing,\n"
        "      quickly.\n"
        "        a -> b   literal\n"
        "      Back to text.\n"
        "Options:\n"
        "  --fast=N    goes fast,\n"
        "              really\n"
        "  --help\n"
        "Paragraph of the section.\n"
        "\n"
        "See also:\n"
        "  other(1)\n";
    // Compares the whole page, so a macro that is missing, extra or out of order fails. The
    // summary loses its full stop in the NAME section, and the "usage:" prefix and the alignment
    // below it disappear.
    EXPECT_EQ(HelpToRoff(help, Info),
              ".TH TOOL 1 \"\" \"setup\\-engine 1.2.3\" \"User Commands\"\n"
              ".nh\n"
              ".SH NAME\n"
              "tool \\- Makes things\n"
              ".SH SYNOPSIS\n"
              ".nf\n"
              "\\fBtool\\fR DIR make [\\-\\-fast]\n"
              "\\fBtool\\fR \\-\\-help\n"
              ".fi\n"
              ".SH DESCRIPTION\n"
              ".PP\n"
              "Reads C:\\eWINDOWS and writes\n"
              "\\&.profile files.\n"
              ".PP\n"
              "Second paragraph.\n"
              ".SH VERBS\n"
              ".TP\n"
              "\\fBmake [\\-\\-fast]\\fR\n"
              "Makes the thing,\n"
              "quickly.\n"
              ".nf\n"
              "  a \\-> b   literal\n"
              ".fi\n"
              "Back to text.\n"
              ".SH OPTIONS\n"
              ".TP\n"
              "\\fB\\-\\-fast=N\\fR\n"
              "goes fast,\n"
              "really\n"
              ".TP\n"
              "\\fB\\-\\-help\\fR\n"
              ".PP\n"
              "Paragraph of the section.\n"
              ".SH SEE ALSO\n"
              ".TP\n"
              "\\fBother(1)\\fR\n");
}

// A text that only looks like a heading stays text; a page may have no description.
TEST(HelpToRoffTest, OnlyKnownHeadingsOpenSections) {
    // The summary is followed directly by a heading, which leaves nothing for a description. The
    // line ending in "more:" stands at the left margin like a heading but is not a known one.
    const std::string page = HelpToRoff(
        "usage: tool\n\nDoes it.\n\nExit status:\n  0   done\nWhat comes from D: and more:\n  x   y\n", Info);
    EXPECT_EQ(page.find(".SH DESCRIPTION"), std::string::npos) << page;
    // The text searched for runs from the real heading to the false one, so it also shows that the
    // false one got .PP and not .SH.
    EXPECT_NE(page.find(".SH EXIT STATUS\n.TP\n\\fB0\\fR\ndone\n.PP\nWhat comes from D: and more:\n"),
              std::string::npos)
        << page;
}

// One refused help text; the name becomes the end of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct BadLayout {
    const char* name;
    const char* help;
};

class HelpToRoffLayoutErrors : public ::testing::TestWithParam<BadLayout> {};

// Only LayoutError passes; another exception type fails the test as much as none.
TEST_P(HelpToRoffLayoutErrors, AreRefused) { EXPECT_THROW(HelpToRoff(GetParam().help, Info), LayoutError); }

// The accepted form is a usage, a blank line and a summary of one unindented line. The rows leave
// out everything, the usage or the summary, stretch the summary over two lines, put a heading in
// its place, or indent it.
INSTANTIATE_TEST_SUITE_P(Layouts, HelpToRoffLayoutErrors,
                         ::testing::Values(BadLayout{"Empty", ""}, BadLayout{"NoUsage", "Makes things.\n"},
                                           BadLayout{"UsageOnly", "usage: tool\n"},
                                           BadLayout{"SummaryOfTwoLines", "usage: tool\n\nMakes things\nand more.\n"},
                                           BadLayout{"HeadingInsteadOfSummary", "usage: tool\n\nOptions:\n  --help\n"},
                                           BadLayout{"IndentedSummary", "usage: tool\n\n  Makes things.\n"}),
                         [](const ::testing::TestParamInfo<BadLayout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools::manpage
