/*
 * Turns resource ids into text; a missing id yields an empty format, so FormatId then returns an
 * empty string.
 */
#include "engine/StringTable.h"

#include "resources/Resources.h"

namespace engine {

std::string LoadString(int id) {
    const auto text = resources::LoadString(static_cast<unsigned>(id));
    return text ? std::string(*text) : std::string();
}

std::string FormatId(int id, FormatArgs args) { return FormatText(LoadString(id), args); }

}  // namespace engine
