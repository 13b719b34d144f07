// An answer source for tests: the message boxes take the answers queued for them (the default
// button when none is left), dialogs the one answer given for their template, and a hook can
// act while a box or dialog is being answered.
#pragma once

#include "platform/gui/Answers.h"

#include <deque>
#include <functional>
#include <map>
#include <string>

namespace ui::testing {

class ScriptedAnswers final : public platform::gui::AnswerSource {
public:
    ScriptedAnswers() { platform::gui::InstallAnswerSource(this); }
    ~ScriptedAnswers() override { platform::gui::InstallAnswerSource(nullptr); }

    std::optional<platform::gui::DialogAnswer> AnswerDialog(const std::string& templateName) override {
        if (onDialog) onDialog(templateName);
        const auto found = dialogs.find(templateName);
        if (found == dialogs.end()) return std::nullopt;
        return found->second;
    }

    std::optional<int> AnswerMessageBox(const std::string& text, const std::string& caption,
                                        std::uint32_t style) override {
        (void)style;
        if (onBox) onBox(caption + ": " + text);
        if (boxes.empty()) return std::nullopt;
        const int answer = boxes.front();
        boxes.pop_front();
        return answer;
    }

    std::map<std::string, platform::gui::DialogAnswer> dialogs;
    std::deque<int> boxes;
    std::function<void(const std::string& templateName)> onDialog;
    std::function<void(const std::string& box)> onBox;
};

}  // namespace ui::testing
