/*
 * Turns the answers given to dialogs and message boxes into a text file and back, and serves both
 * directions through the answer interfaces. Reading collects sections line by line and gives up on
 * the whole file at the first bad line; writing produces the complete file from the sections in
 * memory. The replay loads its sections once and moves a cursor over them, one step per matching
 * dialog or box. The recorder appends sections and rewrites the file after each change. Both
 * flatten message box texts with OneLine, so a recorded box still matches when it is shown again.
 */
#include "platform/gui/AnswersFile.h"

#include "platform/gui/MessageBox.h"
#include "platform/kernel/CharCase.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/QuotedPath.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::gui {

namespace {

// Takes the whole text or nothing: "12a" and "" give none. strtol skips leading blanks, so " 12"
// is 12, but "12 " is refused.
std::optional<int> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtol sets errno only on failure, so an older ERANGE would otherwise make a good number
    // look too large.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // A number that does not fit is as wrong as one with letters in it.
    if (*end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::string Describe(const AnswerSection& section) {
    if (section.isDialog) return "dialog \"" + section.templateName + "\"";
    return "message box \"" + section.caption + ": " + section.text + "\"";
}

// Applies one "key=value" line of a section; false when the key is unknown or the value bad.
bool ApplyKey(AnswerSection& section, const std::string& key, const std::string& value) {
    // Only the key is folded to lower case; the value keeps its case. Blanks are not trimmed, so
    // "button " is an unknown key.
    const std::string name = kernel::ToLowerAscii(key);
    if (name == "dialog") {
        section.isDialog = true;
        section.templateName = value;
    } else if (name == "caption") {
        section.caption = value;
    } else if (name == "text") {
        section.text = value;
    } else if (name == "button") {
        const auto button = Number(value);
        if (!button) return false;
        section.answer.button = *button;
    } else if (name == "pressed") {
        std::stringstream list(value);
        // "1,2" appends 1 and 2, and a second "pressed" line appends further. An empty value adds
        // nothing, but an empty item between commas is refused.
        for (std::string item; std::getline(list, item, ',');) {
            const auto id = Number(item);
            if (!id) return false;
            section.answer.presses.push_back(*id);
        }
    } else if (name.starts_with("text.")) {
        // For "text.1001" the id is what follows the five characters of the prefix. A repeated id
        // replaces the earlier text.
        const auto id = Number(name.substr(5));
        if (!id) return false;
        section.answer.texts[*id] = value;
    } else if (name.starts_with("check.")) {
        const auto id = Number(name.substr(6));
        const auto check = Number(value);
        if (!id || !check) return false;
        section.answer.checks[*id] = *check;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::vector<AnswerSection> ReadAnswersFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AnswersFileError("cannot read the answers file " + kernel::QuotedPath(path));
    std::vector<AnswerSection> sections;
    std::string line;
    int number = 0;
    // Always throws, so the code after a failed check can rely on it: sections.back() is reached
    // only when a section exists. The line number is captured by reference and is the current one.
    auto fail = [&](const std::string& why) {
        throw AnswersFileError("answers file " + kernel::QuotedPath(path) + ", line " + std::to_string(number) + ": " +
                               why);
    };
    while (std::getline(in, line)) {
        ++number;
        // The stream is binary, so a file with CRLF line ends leaves the carriage return on each
        // line; it must not become part of a value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']') fail("a section name needs its closing \"]\"");
            // The name between the brackets is ignored: a section counts by its position in the
            // file.
            sections.emplace_back();
            continue;
        }
        // The first "=" separates, so a value may contain more of them: "text.5=a=b" sets edit 5
        // to "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) fail("expected key=value");
        if (sections.empty()) fail("a key before the first section");
        if (!ApplyKey(sections.back(), line.substr(0, equals), line.substr(equals + 1)))
            fail("unknown key or bad value: " + line);
    }
    // Checked only after the last line, because the keys of a section may come in any order.
    for (const AnswerSection& section : sections) {
        if (!section.isDialog && section.caption.empty() && section.text.empty())
            throw AnswersFileError("answers file " + kernel::QuotedPath(path) +
                                   ": a section names neither a dialog nor a message box");
    }
    return sections;
}

void WriteAnswersFile(const std::filesystem::path& path, const std::vector<AnswerSection>& sections) {
    std::ostringstream out;
    out << "; Answers of a setup run: one section per dialog or message box, in the order shown.\n";
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const AnswerSection& section = sections[i];
        out << "\n[" << i + 1 << "]\n";
        if (section.isDialog) {
            out << "dialog=" << section.templateName << "\n";
            // A line break written as it is would start a new line, which the reader would take
            // for another key.
            for (const auto& [id, text] : section.answer.texts) out << "text." << id << "=" << OneLine(text) << "\n";
            for (const auto& [id, check] : section.answer.checks) out << "check." << id << "=" << check << "\n";
            if (!section.answer.presses.empty()) {
                out << "pressed=";
                for (std::size_t p = 0; p < section.answer.presses.size(); ++p)
                    out << (p ? "," : "") << section.answer.presses[p];
                out << "\n";
            }
        } else {
            out << "caption=" << OneLine(section.caption) << "\ntext=" << OneLine(section.text) << "\n";
        }
        // No line at all stands for no recorded button, which reads back as none and stays
        // distinct from "button=0".
        if (section.answer.button) out << "button=" << *section.answer.button << "\n";
    }
    // Replaced in one step, so a run that dies mid-write leaves the previous version.
    if (const kernel::WinError error = kernel::FileReplacement::ReplaceHost(path, out.str()))
        throw AnswersFileError("cannot write the answers file " + kernel::QuotedPath(path) + " (error " +
                               std::to_string(error) + ")");
}

// path_ is declared before sections_ and so is initialized first; the reader needs it already
// filled.
AnswersReplay::AnswersReplay(std::filesystem::path path) : path_(std::move(path)), sections_(ReadAnswersFile(path_)) {}

// next_ still points at the section that did not match, and counts from 0 where the file counts
// from 1: next_ 2 is reported as [3].
void AnswersReplay::Mismatch(const std::string& expected, const std::string& shown) {
    Reject("the answers file " + kernel::QuotedPath(path_) + " expects " + expected + " in section [" +
           std::to_string(next_ + 1) + "], but the run shows " + shown);
}

void AnswersReplay::Reject(const std::string& message) {
    if (onMismatch) {
        onMismatch(message);
    } else {
        // The qualified call reaches the base version; a plain one would call this override again
        // without end.
        AnswerSource::Reject(message);
    }
}

std::optional<DialogAnswer> AnswersReplay::AnswerDialog(const std::string& templateName) {
    // Running out of sections is no mismatch: nothing is rejected.
    if (next_ >= sections_.size()) return std::nullopt;
    const AnswerSection& section = sections_[next_];
    if (!section.isDialog || !kernel::EqualsIgnoreCase(section.templateName, templateName)) {
        Mismatch(Describe(section), "dialog \"" + templateName + "\"");
        return std::nullopt;
    }
    // Advances only on a match, so a rejected dialog does not use up its section.
    ++next_;
    return section.answer;
}

std::optional<int> AnswersReplay::AnswerMessageBox(const std::string& text, const std::string& caption,
                                                   std::uint32_t style) {
    if (next_ >= sections_.size()) return std::nullopt;
    const AnswerSection& section = sections_[next_];
    if (section.isDialog || section.caption != OneLine(caption) || section.text != OneLine(text)) {
        Mismatch(Describe(section), "message box \"" + OneLine(caption) + ": " + OneLine(text) + "\"");
        return std::nullopt;
    }
    // A section without a button passes unchecked: it is used up and returns none.
    if (const std::optional<int> button = section.answer.button) {
        const MessageBoxButtons buttons = ButtonsOfStyle(style);
        if (std::find(buttons.ids, buttons.ids + buttons.count, *button) == buttons.ids + buttons.count) {
            Reject("the answers file " + kernel::QuotedPath(path_) + " gives button " + std::to_string(*button) +
                   " in section [" + std::to_string(next_ + 1) + "], which the message box \"" + OneLine(caption) +
                   ": " + OneLine(text) + "\" does not have");
            return std::nullopt;
        }
    }
    ++next_;
    return section.answer.button;
}

// Written at once, so that a path that cannot be written is found before the run starts.
AnswersRecord::AnswersRecord(std::filesystem::path path) : path_(std::move(path)) {
    WriteAnswersFile(path_, sections_);
}

// The section is added when the dialog appears, not when it ends, so boxes answered meanwhile come
// after it. The returned number is its position counted from 1.
int AnswersRecord::DialogShown(const std::string& templateName) {
    AnswerSection section;
    section.isDialog = true;
    section.templateName = templateName;
    sections_.push_back(std::move(section));
    Save();
    return static_cast<int>(sections_.size());
}

void AnswersRecord::DialogEnded(int shown, const DialogAnswer& answer) {
    // Numbers that DialogShown never gave out, such as 0, are ignored.
    if (shown < 1 || static_cast<std::size_t>(shown) > sections_.size()) return;
    sections_[static_cast<std::size_t>(shown) - 1].answer = answer;
    Save();
}

void AnswersRecord::MessageBoxAnswered(const std::string& text, const std::string& caption, std::uint32_t style,
                                       int button) {
    (void)style;
    AnswerSection section;
    section.caption = caption;
    section.text = text;
    section.answer.button = button;
    sections_.push_back(std::move(section));
    Save();
}

// Unlike the constructor, which lets the error through, a failure here does not reach the caller.
void AnswersRecord::Save() {
    try {
        WriteAnswersFile(path_, sections_);
    } catch (const AnswersFileError& error) {
        // The run goes on; only its record is lost, and the user is told once per failure.
        std::fprintf(stderr, "setup-engine: %s\n", error.what());
    }
}

}  // namespace platform::gui
