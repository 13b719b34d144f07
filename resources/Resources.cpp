#include "resources/Resources.h"

namespace resources {

std::optional<std::string_view> LoadString(unsigned id) {
    for (std::size_t i = 0; i < generated::kStringCount; ++i) {
        if (generated::kStrings[i].id == id) return std::string_view(generated::kStrings[i].text);
    }
    return std::nullopt;
}

std::span<const std::uint8_t> FindResource(std::string_view type, unsigned id) {
    for (std::size_t i = 0; i < generated::kFileCount; ++i) {
        const FileResource& file = generated::kFiles[i];
        if (file.id == id && type == file.type) return {file.bytes, file.size};
    }
    return {};
}

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace

const platform::gui::DialogTemplate* FindDialog(unsigned number) {
    for (std::size_t i = 0; i < generated::kDialogCount; ++i) {
        if (generated::kDialogs[i].name.empty() && generated::kDialogs[i].number == number) return &generated::kDialogs[i];
    }
    return nullptr;
}

const platform::gui::DialogTemplate* FindDialog(std::string_view nameOrNumber) {
    if (nameOrNumber.starts_with('#')) {
        unsigned number = 0;
        for (const char c : nameOrNumber.substr(1)) {
            if (c < '0' || c > '9' || number > 0xFFFF) return nullptr;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        return nameOrNumber.size() > 1 ? FindDialog(number) : nullptr;
    }
    for (std::size_t i = 0; i < generated::kDialogCount; ++i) {
        if (!generated::kDialogs[i].name.empty() && SameName(generated::kDialogs[i].name, nameOrNumber)) {
            return &generated::kDialogs[i];
        }
    }
    return nullptr;
}

}  // namespace resources
