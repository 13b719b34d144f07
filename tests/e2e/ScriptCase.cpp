/*
 * Runs one script table row on the engine and compares its stderr and exit code, after checking
 * that the engine ended by itself.
 */
#include "ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {

void ExpectScriptCase(const ScriptCase& scriptCase) {
    EngineRun run;
    run.WriteScript(scriptCase.script);
    const RunResult result = run.Run(scriptCase.arguments);
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, scriptCase.stdErr);
    EXPECT_EQ(result.exitCode, scriptCase.exitCode);
}

void PrintTo(const ScriptCase& scriptCase, std::ostream* out) {
    *out << scriptCase.name << " script:\n" << scriptCase.script;
}

// Leaves the exit code alone, so scripts that must fail can use it too.
void ExpectEndedNormally(const RunResult& result) {
    EXPECT_FALSE(result.timedOut) << "the engine hung and was killed";
    EXPECT_EQ(result.signal, 0) << "the engine was ended by a signal";
}

} // namespace e2e
