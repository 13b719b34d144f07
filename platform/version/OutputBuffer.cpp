/*
 * Cuts a text to the caller's capacity, then reuses the same length to report the full size.
 */
#include "platform/version/OutputBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform::version {

bool CopyToBuffer(const std::string& text, char* buffer, std::uint32_t* length) {
    if (length == nullptr) return buffer == nullptr;
    const std::size_t needed = text.size() + 1;
    const bool fits = buffer != nullptr && *length >= needed;
    if (buffer != nullptr && *length > 0) {
        // A length of 4 takes 3 characters and the NUL at index 3; the test for 0 keeps the
        // subtraction from wrapping.
        const std::size_t copied = std::min<std::size_t>(text.size(), *length - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    *length = static_cast<std::uint32_t>(needed);
    return fits;
}

}  // namespace platform::version
