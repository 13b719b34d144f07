// What Windows accepts as one name of a directory, for paths, archive members and images.
#pragma once

#include <string_view>

namespace platform::kernel {

// A control character or one of < > : " | ? *, which no Windows name may hold.
bool IsInvalidNameCharacter(char c);
// One name of a directory as Windows accepts it: not empty, not "." or "..", no separator,
// no control character and none of < > : " | ? *, at most 255 characters.
bool IsPlainFileName(std::string_view name);

}  // namespace platform::kernel
