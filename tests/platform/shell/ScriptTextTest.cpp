// Script texts as UTF-16 and as code page 1252.
#include "platform/shell/ScriptText.h"

#include <gtest/gtest.h>

namespace platform::shell {
namespace {

// Checks the conversions between script bytes and UTF-16 in both directions. Bytes are read as
// UTF-8 if they are valid and as code page 1252 if not; the way back always gives code page 1252.
struct TextCase {
    std::string text;
    std::u16string utf16;
};

class ScriptTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ScriptTextTest, DecodesUtf8AndFallsBackToCodePage1252) { EXPECT_EQ(ToUtf16(GetParam().text), GetParam().utf16); }

// The last three texts look like UTF-8 but are a cut-off sequence, an overlong form and an encoded
// surrogate, so their bytes are read one by one.
INSTANTIATE_TEST_SUITE_P(Texts, ScriptTextTest,
                         ::testing::Values(TextCase{"plain", u"plain"}, TextCase{"caf\xC3\xA9", u"caf\u00E9"},
                                           TextCase{"\xE2\x82\xAC", u"\u20AC"},
                                           TextCase{"\xF0\x9F\x98\x80", u"\U0001F600"},
                                           TextCase{"caf\xE9", u"caf\u00E9"},
                                           TextCase{"\x80\x81\x9F", u"\u20AC\u0081\u0178"},
                                           TextCase{"\xC3(", u"\u00C3("}, TextCase{"\xC0\xAF", u"\u00C0\u00AF"},
                                           TextCase{"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"}));

TEST(ScriptTextAnsiTest, CodePage1252WithQuestionMarksForTheRest) {
    EXPECT_EQ(ToAnsi(u"caf\u00E9 \u20AC \u0178"), "caf\xE9 \x80 \x9F");
    // The emoji is two UTF-16 units and gives two question marks, the omega one.
    EXPECT_EQ(ToAnsi(u"\u03A9\U0001F600"), "???");
}

// A byte the code page leaves undefined comes back as itself, as the system converts it.
TEST(ScriptTextAnsiTest, EveryByteThatIsNoUtf8SurvivesTheRoundTrip) {
    // A single byte from 0x80 up is never valid UTF-8, so each takes the fallback.
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(ToAnsi(ToUtf16(text)), text) << byte;
    }
}

}  // namespace
}  // namespace platform::shell
