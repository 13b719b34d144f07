/*
 * Shortens a path by dropping characters from the end of its head until head, "..." and last
 * component fit the measured width.
 */
#include "platform/gui/PathEllipsis.h"

namespace platform::gui {

std::string PathEllipsis(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
    if (measure(text) <= width) return text;
    // A text without a backslash is all last component.
    const std::size_t last = text.rfind('\\');
    const std::string tail = last == std::string::npos ? std::string() : text.substr(last);
    const std::size_t headLength = last == std::string::npos ? text.size() : last;
    // For "C:\AB\F.TXT" the head has 5 characters, so keep runs from 4 down to 0.
    for (std::size_t keep = headLength; keep-- > 0;) {
        std::string shown = text.substr(0, keep) + "..." + tail;
        if (measure(shown) <= width) return shown;
    }
    return "..." + tail;
}

}  // namespace platform::gui
