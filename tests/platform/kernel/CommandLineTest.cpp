// The command-line rules: arguments as the C runtime cut them.
#include "platform/kernel/CommandLine.h"

#include <gtest/gtest.h>

namespace platform::kernel::test {
namespace {

// An empty list expects no arguments at all, which differs from one empty argument: the pair of
// quotes in the table yields "".
struct ArgvCase {
    const char* commandLine;
    std::vector<std::string> arguments;
};

class CommandLineToArgvTest : public ::testing::TestWithParam<ArgvCase> {};

TEST_P(CommandLineToArgvTest, CutsAsTheRuntimeDoes) {
    EXPECT_EQ(CommandLineToArgv(GetParam().commandLine), GetParam().arguments) << GetParam().commandLine;
}

// Backslashes are special just before a quote: two give one backslash and let the quote open or
// close, three give one backslash and a literal quote. Elsewhere they stay as written, as in
// C:\dir\. A doubled quote inside quotes gives a literal quote and ends the quoted part, so "a""b
// c" cuts into a"b and c.
INSTANTIATE_TEST_SUITE_P(
    Rules, CommandLineToArgvTest,
    ::testing::Values(ArgvCase{"", {}}, ArgvCase{" \t ", {}}, ArgvCase{"a  b\tc ", {"a", "b", "c"}},
                      ArgvCase{R"("a b" c)", {"a b", "c"}}, ArgvCase{R"(x"a b"y)", {"xa by"}},
                      ArgvCase{R"(C:\dir\ a\\b)", {R"(C:\dir\)", R"(a\\b)"}}, ArgvCase{R"(a\"b)", {R"(a"b)"}},
                      ArgvCase{R"(a\\"b c")", {R"(a\b c)"}}, ArgvCase{R"(a\\\"b)", {R"(a\"b)"}},
                      ArgvCase{R"("C:\dir\\" x)", {R"(C:\dir\)", "x"}}, ArgvCase{R"("a""b c")", {R"(a"b)", "c"}},
                      ArgvCase{R"("" x)", {"", "x"}}, ArgvCase{R"("open)", {"open"}},
                      ArgvCase{R"(a;b|c&d $(e) `f` >g)", {"a;b|c&d", "$(e)", "`f`", ">g"}}));

}  // namespace
}  // namespace platform::kernel::test
