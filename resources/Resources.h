// The program's resources, compiled in from setup.rc: the string table and file resources.
#pragma once

#include "platform/gui/DialogTemplate.h"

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

// The dialog template named by text ("WELCOME", without regard to case) or by "#number"
// ("#108"); none when the program has no such template.
const platform::gui::DialogTemplate* FindDialog(std::string_view nameOrNumber);
const platform::gui::DialogTemplate* FindDialog(unsigned number);

namespace generated {
extern const StringResource kStrings[];
extern const std::size_t kStringCount;
extern const FileResource kFiles[];
extern const std::size_t kFileCount;
extern const platform::gui::DialogTemplate kDialogs[];
extern const std::size_t kDialogCount;
}  // namespace generated

}  // namespace resources
