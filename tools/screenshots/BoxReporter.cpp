/*
 * Answers a message box without a window: counts it, writes one line to standard error and returns
 * the preset answer, or else the style's default button.
 */
#include "tools/screenshots/BoxReporter.h"

#include "platform/gui/MessageBox.h"

#include <cstdio>

namespace screenshots {

int BoxReporter::MessageBox(platform::gui::Window* owner, const std::string& text, const std::string& caption,
                            std::uint32_t style, std::optional<int> answer) {
    (void)owner;
    ++boxes_;
    std::fprintf(stderr, "screenshots: %s: %s\n", caption.c_str(), platform::gui::OneLine(text).c_str());
    return answer.value_or(platform::gui::ButtonsOfStyle(style).defaultId);
}

}  // namespace screenshots
