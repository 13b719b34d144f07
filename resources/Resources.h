// The program's resources, compiled in from setup.rc: the string table and file resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace resources {

struct StringResource {
    unsigned id;
    const char* text;
};

struct FileResource {
    const char* type;
    unsigned id;
    const std::uint8_t* bytes;
    std::size_t size;
};

// LoadStringA: the text of a string-table id, none when the table has no such id.
std::optional<std::string_view> LoadString(unsigned id);
// FindResourceA and LoadResource for a resource of a named type ("ICON", "METAFILE");
// empty when there is none.
std::span<const std::uint8_t> FindResource(std::string_view type, unsigned id);

namespace generated {
extern const StringResource kStrings[];
extern const std::size_t kStringCount;
extern const FileResource kFiles[];
extern const std::size_t kFileCount;
}  // namespace generated

}  // namespace resources
