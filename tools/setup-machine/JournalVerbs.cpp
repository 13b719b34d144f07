// The verbs of the change journal: what a run changed, and its undo.
#include "tools/setup-machine/Verbs.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/JournalError.h"
#include "platform/journal/Undo.h"
#include "platform/kernel/QuotedPath.h"

#include <cstdlib>
#include <iostream>

namespace tools::setup_machine {

namespace journal = platform::journal;

// Turns the operand of changes and undo into a run number by reading decimal digits and demanding
// that nothing is left over.
RunNumber ParseRun(const std::string& text) {
    char* end = nullptr;
    const long long run = std::strtoll(text.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so for "12x" end points at the x and the
    // text is refused; "0" fails the sign test.
    if (text.empty() || *end != '\0' || run <= 0)
        throw UsageError("a run is a number, not " + platform::kernel::QuotedPath(text));
    return run;
}

void Runs(const std::filesystem::path& machine) {
    try {
        journal::JournalDatabase database(machine, journal::JournalDatabase::Mode::Read);
        journal::WriteRunsText(std::cout, database.Runs());
    } catch (const journal::JournalError& error) {
        throw Failure(error.what());
    }
}

// Picks a run, builds its plan and prints it in the wanted form. A run named by number may be one
// already undone.
void Changes(const std::filesystem::path& machine, std::optional<RunNumber> wanted, ChangesForm form) {
    try {
        journal::JournalDatabase database(machine, journal::JournalDatabase::Mode::Read);
        const std::vector<journal::RunRecord> runs = database.Runs();
        std::optional<journal::RunRecord> chosen;
        if (wanted) {
            chosen = database.Run(*wanted);
            if (!chosen) throw Failure("the journal has no run " + std::to_string(*wanted));
        } else {
            // Walks from the back of the list past undone runs: with runs 1, 2 and an undone 3, it
            // takes 2.
            for (auto it = runs.rbegin(); it != runs.rend() && !chosen; ++it)
                if (!it->undone) chosen = *it;
            if (!chosen) throw Failure("the journal holds no run that is not undone");
        }
        // Built before the first output, so a journal error here prints no half report.
        const journal::ChangePlan plan = journal::BuildChangePlan(database, chosen->id);
        // JSON leaves before the headline, which would otherwise stand in front of the document.
        if (form == ChangesForm::Json) {
            journal::WritePlanJson(std::cout, *chosen, plan);
            std::cout << "\n";
            return;
        }
        std::cout << journal::RunHeadline(*chosen) << "\n";
        if (chosen->undone) std::cout << "Undone; the run had changed:\n";
        journal::WritePlanText(std::cout, plan,
                               form == ChangesForm::HostPaths ? journal::PathForm::Host : journal::PathForm::Windows);
    } catch (const journal::JournalError& error) {
        throw Failure(error.what());
    }
}

// Passes an absent run on as it is; UndoRun then makes the choice.
void Undo(const std::filesystem::path& machine, std::optional<RunNumber> run, bool force) {
    journal::UndoRequest request;
    request.run = run;
    request.force = force;
    bool complete = false;
    try {
        complete = journal::UndoRun(machine, request, std::cout, std::cerr);
    } catch (const journal::JournalError& error) {
        throw Failure(error.what());
    }
    // An undo can also end without an exception yet unfinished; the false result must still give a
    // failing exit.
    if (!complete) throw Failure("the undo is not complete");
}

}  // namespace tools::setup_machine
