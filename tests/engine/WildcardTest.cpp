/*
 * Checks WildcardMatch, which compares a whole text with a pattern where "*" stands for any run of
 * characters, even an empty one, and "?" for exactly one. A table of cases fixes the results, and
 * two further tests use inputs that would exhaust time or memory in a simple matcher.
 */
#include "engine/Wildcard.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The text comes first and the pattern second, as in the call.
struct MatchCase {
    const char* text;
    const char* pattern;
    bool matches;
};

class WildcardMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatchTest, MatchesTheWholeText) {
    EXPECT_EQ(WildcardMatch(GetParam().text, GetParam().pattern), GetParam().matches)
        << GetParam().text << " ~ " << GetParam().pattern;
}

// In "abcbc" against "*bc" the first "bc" leaves text over, so the star must go on and take "abc".
// ASCII letters match in either case, but the accented pair E9 and C9 does not, unlike in variable
// names.
INSTANTIATE_TEST_SUITE_P(Cases, WildcardMatchTest,
                         ::testing::Values(MatchCase{"setup.exe", "*.EXE", true}, MatchCase{"a", "?", true},
                                           MatchCase{"", "?", false}, MatchCase{"", "*", true},
                                           MatchCase{"A", "a*", true}, MatchCase{"abc", "a*c", true},
                                           MatchCase{"abcd", "a*c", false}, MatchCase{"abcbc", "*bc", true},
                                           MatchCase{"ab", "a**b***", true}, MatchCase{"x.ini", "*.in?", true},
                                           MatchCase{"\xE9", "\xC9", false}, MatchCase{"abc", "abcd", false},
                                           MatchCase{"mississippi", "*SIP*", true},
                                           MatchCase{"mississippi", "m*iss*ppi", true}, MatchCase{"aaa", "a*a", true},
                                           MatchCase{"ab", "*?b", true}, MatchCase{"ab", "*??b", false},
                                           MatchCase{"abab", "*ab*ab", true}, MatchCase{"abxab", "*ab", true},
                                           MatchCase{"abxa", "*ab", false}));

TEST(WildcardMatchTest, HostilePatternsStayFast) {
    const std::string text(500, 'a');
    // The text holds no "b", so a matcher that retried every star in turn would go through an
    // astronomical number of splits before failing.
    const std::string pattern = std::string(200, '*') + "a*a*a*a*a*a*a*a*a*a*b";
    EXPECT_FALSE(WildcardMatch(text, pattern));
}

TEST(WildcardMatchTest, HugeTextsAndPatternsNeedNoTable) {
    // A table of text × pattern positions would take 68 GB here.
    const std::string text(1 << 20, 'a');
    const std::string pattern = "*b" + std::string(65536, '?');
    EXPECT_FALSE(WildcardMatch(text, pattern));
    // The question marks take 65536 characters and the star the remaining 983040.
    EXPECT_TRUE(WildcardMatch(text, std::string(65536, '?') + "*"));
}

}  // namespace
}  // namespace engine
