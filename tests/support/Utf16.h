// UTF-16 text as Windows files hold it (little-endian), for tests of Wine's registry and links.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// The little-endian bytes of the text, without a terminator.
std::string Utf16(std::u16string_view text);
// The bytes of a string value (REG_SZ and its kin): the text and its terminating NUL.
std::string Utf16Text(std::u16string_view text);

}  // namespace test_support
