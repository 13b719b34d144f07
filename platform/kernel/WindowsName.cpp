/*
 * Decides by character checks alone, with no file access, whether a string can stand as one
 * Windows name.
 */
#include "platform/kernel/WindowsName.h"

#include <algorithm>

namespace platform::kernel {

bool IsInvalidNameCharacter(char c) {
    // Where char is signed, bytes from 128 up would be negative and fall under 32; the cast lets
    // them pass.
    auto u = static_cast<unsigned char>(c);
    return u < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool IsBlankName(std::string_view name) {
    return name.find_first_not_of(". ") == std::string_view::npos && name.find(' ') != std::string_view::npos;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255 || IsBlankName(name)) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\\' || c == '/' || IsInvalidNameCharacter(c); });
}

}  // namespace platform::kernel
