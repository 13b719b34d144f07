// The string table: texts of the program's resources addressed by id.
#pragma once

#include "engine/WinFormat.h"

#include <string>

namespace engine {

// The text of the id; empty when the table has none.
std::string LoadString(int id);
// FormatText with the text of the id as the format.
std::string FormatId(int id, FormatArgs args = {});

}  // namespace engine
