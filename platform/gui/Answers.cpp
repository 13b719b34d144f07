#include "platform/gui/Answers.h"

#include "platform/gui/Interrupt.h"

#include <cstdio>

namespace platform::gui {

namespace {
AnswerSource* source = nullptr;
AnswerRecorder* recorder = nullptr;
bool rejected = false;
}  // namespace

void AnswerSource::Reject(const std::string& message) { RejectAnswers(message); }

void RejectAnswers(const std::string& message) {
    // Going on would answer the run wrongly without anyone noticing: nothing more is
    // answered, and the run ends before its next step, its log and files closed as always.
    if (!rejected) std::fprintf(stderr, "setup-engine: %s\n", message.c_str());
    rejected = true;
    RequestInterrupt(1);
}

bool AnswersRejected() { return rejected; }

void InstallAnswerSource(AnswerSource* installed) { source = installed; }
void InstallAnswerRecorder(AnswerRecorder* installed) { recorder = installed; }
AnswerSource* InstalledAnswerSource() { return source; }
AnswerRecorder* InstalledAnswerRecorder() { return recorder; }

}  // namespace platform::gui
