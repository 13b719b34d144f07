// Answers files: INI files with one section per dialog or message box in the order shown,
// read for a replay (--answers) and written by a recorded run (--record).
#pragma once

#include "platform/gui/Answers.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::gui {

// One section, named by its number in the order shown. Dialogs: "dialog" (the template
// name), "text.<id>" per edit, "check.<id>" per check box (0 or 1), "pressed" (the buttons
// that left it open, comma-separated), "button" (0: the program ended it). Message boxes:
// "caption", "text" (on one line: each line break a blank), "button". Values are written as
// they are, up to the end of the line.
struct AnswerSection {
    bool isDialog = false;
    std::string templateName;
    std::string caption;
    std::string text;
    DialogAnswer answer;
};

// A file that cannot be read or holds something that is no answers file.
class AnswersFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<AnswerSection> ReadAnswersFile(const std::filesystem::path& path);
void WriteAnswersFile(const std::filesystem::path& path, const std::vector<AnswerSection>& sections);

// The replay: each dialog or box shown takes the next section, which must name it. A
// mismatch, or an answer that cannot be applied, calls `onMismatch` with a message for the user (the default writes it
// to standard error and ends the process with exit code 1); after the last section the file says nothing more.
class AnswersReplay final : public AnswerSource {
public:
    // Throws AnswersFileError when the file cannot be read or is no answers file.
    explicit AnswersReplay(std::filesystem::path path);
    std::optional<DialogAnswer> AnswerDialog(const std::string& templateName) override;
    std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption,
                                        std::uint32_t style) override;
    void Reject(const std::string& message) override;

    std::function<void(const std::string& message)> onMismatch;

private:
    void Mismatch(const std::string& expected, const std::string& shown);

    std::filesystem::path path_;
    std::vector<AnswerSection> sections_;
    std::size_t next_ = 0;
};

// The record: the file is rewritten whenever a dialog or box ends, so a run that stops
// early leaves what it answered so far; sections stay in the order shown.
class AnswersRecord final : public AnswerRecorder {
public:
    // Throws AnswersFileError when the file cannot be written.
    explicit AnswersRecord(std::filesystem::path path);
    int DialogShown(const std::string& templateName) override;
    void DialogEnded(int shown, const DialogAnswer& answer) override;
    void MessageBoxAnswered(const std::string& text, const std::string& caption, std::uint32_t style,
                            int button) override;

private:
    void Save();

    std::filesystem::path path_;
    std::vector<AnswerSection> sections_;
};

}  // namespace platform::gui
