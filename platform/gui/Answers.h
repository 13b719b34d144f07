// Answers for dialogs and message boxes without a user (a replay), and the record of what a
// user answered: the framework asks the installed source when a dialog or box is shown and
// tells the installed recorder how it ended.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::gui {

// The final state of a dialog's edits and check boxes by control id, and the buttons
// pressed: the ones that left the dialog open, in order, then the one that ended it.
struct DialogAnswer {
    std::map<int, std::string> texts;
    std::map<int, int> checks;
    std::vector<int> presses;
    std::optional<int> button;  // none: the default button (0: no button, the program ends it)
};

class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The answer for the dialog of that template ("WELCOME", "#108") now shown; none: the
    // source says nothing for it.
    virtual std::optional<DialogAnswer> AnswerDialog(const std::string& templateName) = 0;
    // The button that ends the box; none: the source says nothing for it.
    virtual std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption,
                                                std::uint32_t style) = 0;
    // An answer cannot be applied (its button is missing or disabled): the replay cannot go
    // on. The default is RejectAnswers.
    virtual void Reject(const std::string& message);
};

class AnswerRecorder {
public:
    virtual ~AnswerRecorder() = default;
    // A dialog is shown; the number identifies it until it ends.
    virtual int DialogShown(const std::string& templateName) = 0;
    virtual void DialogEnded(int shown, const DialogAnswer& answer) = 0;
    virtual void MessageBoxAnswered(const std::string& text, const std::string& caption, std::uint32_t style,
                                    int button) = 0;
};

// What AnswerSource::Reject does by default: the message on standard error, and the run
// ends with exit code 1 through its normal shut-down; nothing is answered from then on.
void RejectAnswers(const std::string& message);
// Whether the answers were rejected: dialogs and boxes are then left as they are.
bool AnswersRejected();

// Installs the source and the recorder of the process (not owned; none: none).
void InstallAnswerSource(AnswerSource* source);
void InstallAnswerRecorder(AnswerRecorder* recorder);
AnswerSource* InstalledAnswerSource();
AnswerRecorder* InstalledAnswerRecorder();

}  // namespace platform::gui
