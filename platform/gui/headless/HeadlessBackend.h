// The backend without a display: windows are only state, message boxes are written to
// standard error and answered without a user.
#pragma once

#include "platform/gui/Backend.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::gui {

// Where recorded answers come from (an answers file replays a run).
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The id of the button that ends the box; none: its default button does.
    virtual std::optional<int> MessageBoxAnswer(const std::string& text, const std::string& caption,
                                                std::uint32_t style) = 0;
};

// A screen of 1024 x 768. Every message box becomes one line "<caption>: <text>" on
// standard error and is answered by `answers` (not owned; none: no answers) or else by
// its default button.
std::unique_ptr<Backend> CreateHeadlessBackend(AnswerSource* answers = nullptr);

// The text of a box on one line: every line break (CR LF, LF, CR) becomes one blank.
std::string OneLine(const std::string& text);

}  // namespace platform::gui
