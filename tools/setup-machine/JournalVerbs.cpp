// The verbs of the change journal: what a run changed, and its undo.
#include "tools/setup-machine/Verbs.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/Undo.h"
#include "platform/kernel/QuotedPath.h"

#include <cstdlib>
#include <iostream>

namespace tools::setup_machine {

namespace {

namespace journal = platform::journal;

journal::RunId ParseRun(const std::string& text) {
    char* end = nullptr;
    const long long run = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || run <= 0)
        throw UsageError("a run is a number, not " + platform::kernel::QuotedPath(text));
    return run;
}

}  // namespace

void Changes(const std::filesystem::path& machine, const std::optional<std::string>& run, bool json) {
    const std::optional<journal::RunId> wanted = run ? std::optional(ParseRun(*run)) : std::nullopt;
    try {
        journal::JournalDatabase database(machine, journal::JournalDatabase::Mode::Read);
        const std::vector<journal::RunRecord> runs = database.Runs();
        std::optional<journal::RunRecord> chosen;
        if (wanted) {
            chosen = database.Run(*wanted);
            if (!chosen) throw Failure("the journal has no run " + *run);
        } else {
            for (auto it = runs.rbegin(); it != runs.rend() && !chosen; ++it)
                if (!it->undone) chosen = *it;
            if (!chosen) throw Failure("the journal holds no run that is not undone");
        }
        const journal::ChangePlan plan = journal::BuildChangePlan(database, chosen->id);
        if (json) {
            journal::WritePlanJson(std::cout, *chosen, plan);
            std::cout << "\n";
        } else {
            std::cout << journal::RunHeadline(*chosen) << "\n";
            journal::WritePlanText(std::cout, plan);
        }
    } catch (const journal::JournalError& error) {
        throw Failure(error.what());
    }
}

void Undo(const std::filesystem::path& machine, const std::optional<std::string>& run, bool force) {
    journal::UndoRequest request;
    if (run) request.run = ParseRun(*run);
    request.force = force;
    bool complete = false;
    try {
        complete = journal::UndoRun(machine, request, std::cout, std::cerr);
    } catch (const journal::JournalError& error) {
        throw Failure(error.what());
    }
    if (!complete) throw Failure("the undo is not complete");
}

}  // namespace tools::setup_machine
