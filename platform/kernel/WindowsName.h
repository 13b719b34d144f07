// What Windows accepts as one name of a directory, for paths, archive members and images.
#pragma once

#include <string_view>

namespace platform::kernel {

// A control character or one of < > : " | ? *, which no Windows name may hold.
bool IsInvalidNameCharacter(char c);
// A name of blanks (and dots) holding a blank, which is empty once the system drops its
// trailing blanks and dots. A name of dots alone is not one of them.
bool IsBlankName(std::string_view name);
// One name of a directory as Windows accepts it: not empty, not "." or "..", not blank, no separator,
// no control character and none of < > : " | ? *, at most 255 characters.
bool IsPlainFileName(std::string_view name);

}  // namespace platform::kernel
