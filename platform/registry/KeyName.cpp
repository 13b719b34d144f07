#include "platform/registry/KeyName.h"

#include "platform/registry/Registry.h"

namespace platform::registry {

namespace {

unsigned char UpperCp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    // Accented small letters sit 0x20 above their capitals, except the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    switch (c) {
        case 0x9A: return 0x8A;  // s caron
        case 0x9C: return 0x8C;  // oe
        case 0x9E: return 0x8E;  // z caron
        case 0xFF: return 0x9F;  // y diaeresis
        default: return c;
    }
}

}  // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
    return folded;
}

kernel::WinError SplitKeyPath(std::string_view path, std::vector<std::string_view>& names) {
    names.clear();
    while (!path.empty()) {
        const std::size_t end = path.find('\\');
        const std::string_view name = path.substr(0, end);
        if (name.size() > kMaxKeyNameLength) return kernel::ERROR_INVALID_PARAMETER;
        if (!name.empty()) names.push_back(name);
        if (names.size() > kMaxKeyDepth) return kernel::ERROR_INVALID_PARAMETER;
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return kernel::ERROR_SUCCESS;
}

}  // namespace platform::registry
