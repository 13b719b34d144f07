// The member header and member names.
#include "install/bunch/MemberHeader.h"

#include "platform/kernel/CharCase.h"
#include "platform/kernel/WindowsName.h"

namespace install::bunch {

// The fourth byte has to be zero, so a file that merely starts with the letters bch is not
// accepted.
bool MemberHeader::HasMagic() const { return bytes[0] == 'b' && bytes[1] == 'c' && bytes[2] == 'h' && bytes[3] == 0; }

std::uint32_t MemberHeader::Load32(std::size_t at) const {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

std::uint16_t MemberHeader::Load16(std::size_t at) const { return std::uint16_t(bytes[at] | bytes[at + 1] << 8); }

MemberHeader MemberHeader::Make(StorageMethod method, std::size_t nameLength, std::uint32_t unpackedSize,
                                std::uint32_t dataLength, std::uint16_t fatDate, std::uint16_t fatTime) {
    MemberHeader h;
    auto put32 = [&h](std::size_t at, std::uint32_t v) {
        // Low byte first, the order Load32 reads back: 0x0102 is stored as 02 01 00 00.
        for (int i = 0; i < 4; ++i) h.bytes[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    h.bytes[0] = 'b';
    h.bytes[1] = 'c';
    h.bytes[2] = 'h';
    h.bytes[3] = 0;
    h.bytes[4] = FormatVersion;
    h.bytes[5] = std::uint8_t(method);
    // One byte holds the length, so a caller must keep it within MaxNameLength; 256 would be
    // stored as 0.
    h.bytes[6] = std::uint8_t(nameLength);
    put32(8, unpackedSize);
    put32(12, dataLength);
    // Time comes before date in the header, the reverse of the parameter order.
    h.bytes[16] = std::uint8_t(fatTime);
    h.bytes[17] = std::uint8_t(fatTime >> 8);
    h.bytes[18] = std::uint8_t(fatDate);
    h.bytes[19] = std::uint8_t(fatDate >> 8);
    return h;
}

bool IsSafeMemberName(std::string_view name) { return platform::kernel::IsPlainFileName(name); }

bool MemberNameEquals(std::string_view a, std::string_view b) { return platform::kernel::EqualsIgnoreCase(a, b); }

}  // namespace install::bunch
