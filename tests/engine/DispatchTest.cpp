#include "engine/CommandMap.h"

#include "engine/ScriptRunFixture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using testing::ScriptRunFixture;

constexpr int kNext = -1;

struct DispatchCase {
    const char* line;
    // The code of the result, or kNext with the index of the token it points at.
    int code;
    int nextIndex;
    std::vector<std::string> probeLog;
};

// Shows the line in failure messages instead of dumping the row's bytes.
void PrintTo(const DispatchCase& row, std::ostream* out) { *out << '"' << row.line << '"'; }

class DispatchTest : public ScriptRunFixture, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(DispatchTest, ReturnsTheHandlersResult) {
    const DispatchCase& c = GetParam();
    LoadScript({});
    const TokenList tokens = TokenizeScriptLine(c.line);
    const CommandResult result = Dispatch(tokens.data());
    if (c.code == kNext) {
        ASSERT_TRUE(result.IsNext());
        EXPECT_EQ(result.Position(), tokens.data() + c.nextIndex);
    } else {
        EXPECT_FALSE(result.IsNext());
        EXPECT_EQ(result.CodeValue(), c.code);
    }
    EXPECT_EQ(ProbeLog(), c.probeLog);
    EXPECT_EQ(Reports(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DispatchTest,
    ::testing::Values(
        DispatchCase{"frobnicate x", 9, 0, {}}, DispatchCase{"prob x", 9, 0, {}}, DispatchCase{"probes x", 9, 0, {}},
        DispatchCase{"5 probe", 9, 0, {}}, DispatchCase{"0x10", 9, 0, {}}, DispatchCase{", probe", 9, 0, {}},
        DispatchCase{"", 9, 0, {}}, DispatchCase{"probe a 'b' 3", kNext, 4, {"W(a) S'b N3 E"}},
        DispatchCase{"PROBE x", kNext, 2, {"W(x) E"}}, DispatchCase{"pRoBe", kNext, 1, {"E"}},
        // The conditional commands hand Dispatch the rest of their line, where a string may name the command.
        DispatchCase{"\"Probe\" x", kNext, 2, {"W(x) E"}}, DispatchCase{"keep a b", kNext, 1, {}},
        DispatchCase{"KEEP", kNext, 1, {}}, DispatchCase{"fail 17 more", 17, 0, {}}, DispatchCase{"Exit now", 0, 0, {}},
        DispatchCase{"GOTO 10", 11, 0, {}}));

}  // namespace
}  // namespace engine
