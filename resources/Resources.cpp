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

}  // namespace resources
