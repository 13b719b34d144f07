// A table row for the tests whose shape repeats: a script, its exit code and its stderr.
#pragma once

#include "tests/support/EngineRun.h"

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct ScriptCase {
    std::string name;  // test name suffix: letters, digits and underscores
    std::string script;
    int exitCode;
    std::string stdErr;
    std::vector<std::string> arguments = {};
    // The script writes to the media (D:), which a confined run may not without a grant.
    bool writesMedia = false;
};

// Runs the case on a fresh machine and checks the exit code and the whole of stderr.
void ExpectScriptCase(const ScriptCase& scriptCase);

// For INSTANTIATE_TEST_SUITE_P: the row's name becomes the test's name.
struct ScriptCaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return info.param.name;
    }
};

// Shows the script when a row fails.
void PrintTo(const ScriptCase& scriptCase, std::ostream* out);

// Checks that the run ended by itself, without a signal or the hang timeout.
void ExpectEndedNormally(const RunResult& result);

// Runs the lines followed by "exit" and expects a clean run: exit code 0, no messages.
void ExpectCleanRun(const EngineRun& run, const std::vector<std::string>& lines,
                    const std::vector<std::string>& arguments = {});

}  // namespace e2e
