#include "config/IpAddress.h"

#include <cerrno>
#include <cstdlib>

namespace config {

IpAddress ParseIpAddress(const std::string& text) {
    IpAddress address{};
    const char* position = text.c_str();
    for (std::size_t i = 0; i < address.size(); ++i) {
        char* end = nullptr;
        errno = 0;
        const unsigned long number = std::strtoul(position, &end, 0);
        if (end == position || errno == ERANGE || number > 255) return {};
        address[i] = static_cast<std::uint8_t>(number);
        // strtoul stops at the first character it cannot use. That must be the dot, or the end of
        // the text after the fourth number.
        const char expected = i + 1 < address.size() ? '.' : '\0';
        if (*end != expected) return {};
        position = end + 1;
    }
    return address;
}

std::string DottedAddress(const IpAddress& address) {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
}

}  // namespace config
