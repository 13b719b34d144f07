#include "platform/kernel/WindowsName.h"

#include <algorithm>

namespace platform::kernel {

bool IsInvalidNameCharacter(char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '\\' || c == '/' || IsInvalidNameCharacter(c); });
}

}  // namespace platform::kernel
