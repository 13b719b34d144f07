// An engine with a script loaded from D:\setup.dat and probe commands that show what a
// handler receives, so that single run steps and dispatches can be watched.
#pragma once

#include "engine/EngineFixture.h"
#include "engine/RunStep.h"
#include "engine/ScriptFile.h"

#include <string>
#include <vector>

namespace engine::testing {

// The tokens from the position to the end as one line: W(word) S"string N7 D, E.
std::string DescribeTokens(TokenPos position);

// The headless report of a script error on line N of D:\setup.dat.
std::string FatalLine(int lineNumber, const std::string& text);

class ScriptRunFixture : public EngineFixture {
public:
    // What the probe commands received, one entry per probe line carried out.
    static std::vector<std::string>& ProbeLog();

protected:
    void SetUp() override;

    // The engine's commands and the probes:
    //   probe ...  records its tokens and uses them all;
    //   keep ...   uses nothing;
    //   fail N     fails with the string-table id N.
    std::span<const CommandEntry> CommandSlice() override;

    // Writes the lines as D:\setup.dat (line N is lines[N-1]) and makes it the application's script.
    void LoadScript(const std::vector<std::string>& lines);
    void RunSteps(int count);
};

}  // namespace engine::testing
