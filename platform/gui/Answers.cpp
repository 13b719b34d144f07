#include "platform/gui/Answers.h"

#include <cstdio>
#include <cstdlib>

namespace platform::gui {

namespace {
AnswerSource* source = nullptr;
AnswerRecorder* recorder = nullptr;
}  // namespace

void AnswerSource::Reject(const std::string& message) { RejectAnswers(message); }

void RejectAnswers(const std::string& message) {
    // Going on would answer the run wrongly without anyone noticing; ending at once is safer.
    std::fprintf(stderr, "setup: %s\n", message.c_str());
    std::fflush(nullptr);
    std::_Exit(1);
}

void InstallAnswerSource(AnswerSource* installed) { source = installed; }
void InstallAnswerRecorder(AnswerRecorder* installed) { recorder = installed; }
AnswerSource* InstalledAnswerSource() { return source; }
AnswerRecorder* InstalledAnswerRecorder() { return recorder; }

}  // namespace platform::gui
