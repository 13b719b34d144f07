/*
 * Runs the engine on a script and checks how it ended, its stderr and its exit code, in that
 * order. The checks are EXPECTs, so one failure does not hide the others.
 */
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {

void ExpectScriptCase(const ScriptCase& scriptCase) {
    EngineRun run;
    run.WriteScript(scriptCase.script);
    std::vector<std::string> arguments = scriptCase.arguments;
    // The grant comes from this run's own object, so a table row cannot hold it and only asks for
    // it with a flag.
    if (scriptCase.writesMedia) arguments.push_back(run.AllowMediaWrites());
    const RunResult result = run.Run(arguments);
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, scriptCase.stdErr);
    EXPECT_EQ(result.exitCode, scriptCase.exitCode);
}

// GoogleTest finds this function through the argument's namespace, so it has to stay in the one
// that declares ScriptCase.
void PrintTo(const ScriptCase& scriptCase, std::ostream* out) {
    *out << scriptCase.name << " script:\n" << scriptCase.script;
}

void ExpectEndedNormally(const RunResult& result) {
    EXPECT_FALSE(result.timedOut) << "the engine hung and was killed";
    EXPECT_EQ(result.signal, 0) << "the engine was ended by a signal";
}

void ExpectCleanRun(const EngineRun& run, const std::vector<std::string>& lines,
                    const std::vector<std::string>& arguments) {
    std::vector<std::string> all = lines;
    all.push_back("exit");
    run.WriteScript(Lines(all));
    const RunResult result = run.Run(arguments);
    ExpectEndedNormally(result);
    EXPECT_EQ(result.stdErr, "");
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace e2e
