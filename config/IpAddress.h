// ParseIpAddress: the dotted IPv4 text of scripts and of the TCP/IP settings as 4 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace config {

using IpAddress = std::array<std::uint8_t, 4>;

// The bytes in the order written; four numbers read as strtoul with base 0 does, each at
// most 255, separated by "." with nothing after the fourth. Any other text: four zeros.
IpAddress ParseIpAddress(const std::string& text);

// "%d.%d.%d.%d" of the bytes, first byte first.
std::string DottedAddress(const IpAddress& address);

}  // namespace config
