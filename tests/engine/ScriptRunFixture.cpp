/*
 * Supplies the scripted test engine: a command table made of the engine's own commands plus three
 * probes, a way to load lines as the current script, and a log of what the probes saw. LoadScript
 * comes first, then RunSteps sends lines through the dispatcher to the probe handlers, which write
 * to the shared log that the tests compare.
 */
#include "engine/ScriptRunFixture.h"

#include "resources/ResourceIds.h"

namespace engine::testing {

namespace {

CommandResult ProbeCommand(TokenPos position) {
    ScriptRunFixture::ProbeLog().push_back(DescribeTokens(position));
    while (position->kind != TK_END) ++position;
    // Returning the end token marks all arguments as used; otherwise the step would report extra
    // characters.
    return CommandResult::Next(position);
}

// Hands the position back unmoved, so an argument behind "keep" counts as left over.
CommandResult KeepCommand(TokenPos position) { return CommandResult::Next(position); }

CommandResult FailCommand(TokenPos position) {
    if (!position->IsNumber()) return CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    return CommandResult::Code(position->number);
}

}  // namespace

std::string DescribeTokens(TokenPos position) {
    std::string out;
    // The loop has no other bound than TK_END, so the list must contain one at or after the
    // position.
    for (;; ++position) {
        if (!out.empty()) out += ' ';
        switch (position->kind) {
        case TK_END: return out + "E";
        case TK_DELIM: out += std::string("D") + position->delimiter; break;
        case TK_WORD: out += "W(" + position->text + ")"; break;
        // Just the opening quote is written, which shows the kind of quote used: S"a b.
        case TK_STRING: out += "S" + std::string(1, static_cast<char>(position->quote)) + position->text; break;
        case TK_NUMBER: out += "N" + std::to_string(position->number); break;
        }
    }
}

void ScriptRunFixture::SetUp() {
    EngineFixture::SetUp();
    // The log is static and would otherwise carry entries over from the previous test.
    ProbeLog().clear();
}

std::span<const CommandEntry> ScriptRunFixture::CommandSlice() {
    // Built once and kept for the whole program, because the returned span merely points into it.
    static const std::vector<CommandEntry> table = [] {
        std::vector<CommandEntry> entries(EngineCommands().begin(), EngineCommands().end());
        entries.push_back({"probe", ProbeCommand});
        entries.push_back({"keep", KeepCommand});
        entries.push_back({"fail", FailCommand});
        return entries;
    }();
    return table;
}

void ScriptRunFixture::LoadScript(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    WriteFile(Media() / "setup.dat", text);
    App().script = std::make_unique<ScriptFile>();
    App().script->Load("D:\\setup.dat");
}

void ScriptRunFixture::RunSteps(int count) {
    for (int step = 0; step < count; ++step) EXPECT_TRUE(RunStep());
}

std::vector<std::string>& ScriptRunFixture::ProbeLog() {
    // Static since the handlers are plain functions with no fixture object to reach it through.
    static std::vector<std::string> log;
    return log;
}

std::string FatalLine(int lineNumber, const std::string& text) {
    return "Fatal Error: D:\\setup.dat(" + std::to_string(lineNumber) + ") : " + text + "\n";
}

}  // namespace engine::testing
