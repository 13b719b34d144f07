// The path ellipsis of static controls (SS_PATHELLIPSIS): a path too wide for its place keeps
// its beginning and its last component, and "..." stands for the middle.
#pragma once

#include <functional>
#include <string>

namespace platform::gui {

// The text as it fits into `width` by `measure` (the width of a text): whole when it fits;
// else the longest beginning that fits before "..." and the last component ("\NAME"); else
// "..." and the last component alone, which the control then cuts.
std::string PathEllipsis(const std::string& text, int width, const std::function<int(const std::string&)>& measure);

}  // namespace platform::gui
