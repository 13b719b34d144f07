/*
 * Looks up strings, file resources and dialog templates by walking the generated tables from the
 * start, so the first match wins. The results point into those tables and nothing is copied, so
 * callers must not free them.
 */
#include "resources/Resources.h"

#include "platform/kernel/CharCase.h"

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

const platform::gui::DialogTemplate* FindDialog(unsigned number) {
    for (std::size_t i = 0; i < generated::kDialogCount; ++i) {
        // Templates with a text name are passed over even if their number field matches.
        if (generated::kDialogs[i].name.empty() && generated::kDialogs[i].number == number)
            return &generated::kDialogs[i];
    }
    return nullptr;
}

const platform::gui::DialogTemplate* FindDialog(std::string_view nameOrNumber) {
    if (nameOrNumber.starts_with('#')) {
        unsigned number = 0;
        for (const char c : nameOrNumber.substr(1)) {
            // Testing the number before it is multiplied keeps it from overflowing: at most 65535
            // * 10 + 9 = 655359 can come out.
            if (c < '0' || c > '9' || number > 0xFFFF) return nullptr;
            number = number * 10 + static_cast<unsigned>(c - '0');
        }
        // A lone "#" has no digits and must not be taken for dialog 0.
        return nameOrNumber.size() > 1 ? FindDialog(number) : nullptr;
    }
    for (std::size_t i = 0; i < generated::kDialogCount; ++i) {
        const platform::gui::DialogTemplate& dialog = generated::kDialogs[i];
        if (!dialog.name.empty() && platform::kernel::EqualsIgnoreCase(dialog.name, nameOrNumber)) return &dialog;
    }
    return nullptr;
}

}  // namespace resources
