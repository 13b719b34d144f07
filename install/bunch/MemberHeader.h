// The bunch archive format: the 28-byte member header and member names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace install::bunch {

constexpr std::size_t HeaderSize = 28;
constexpr std::uint8_t FormatVersion = 2;
// The name length counts the terminating zero byte.
constexpr std::size_t MaxNameLength = 128;

enum class StorageMethod : std::uint8_t { Stored = 0, Lzw = 1 };

// The 28 header bytes as read:
//   0  4  magic "bch" and a zero byte     12 4  data length D (little-endian)
//   4  1  format version 2                16 2  MS-DOS time
//   5  1  storage method 0 or 1           18 2  MS-DOS date
//   6  1  name length L, at most 128      20 8  not interpreted
//   7  1  not interpreted                 28 L  name, D bytes of data follow
//   8  4  unpacked size (little-endian)
struct MemberHeader {
    std::array<std::uint8_t, HeaderSize> bytes{};

    bool HasMagic() const;
    std::uint8_t Version() const { return bytes[4]; }
    std::uint8_t Method() const { return bytes[5]; }
    std::size_t NameLength() const { return bytes[6]; }
    std::uint32_t UnpackedSize() const { return Load32(8); }
    std::uint32_t DataLength() const { return Load32(12); }
    std::uint16_t FatTime() const { return Load16(16); }
    std::uint16_t FatDate() const { return Load16(18); }

    // A header with the given fields; the bytes not interpreted are zero.
    static MemberHeader Make(StorageMethod method, std::size_t nameLength, std::uint32_t unpackedSize,
                             std::uint32_t dataLength, std::uint16_t fatDate, std::uint16_t fatTime);

private:
    std::uint32_t Load32(std::size_t at) const;
    std::uint16_t Load16(std::size_t at) const;
};

// Whether a name can be written as a file of the destination directory: one plain
// Windows file name (no separator, drive, "." or "..", control character or character
// Windows refuses). The engine and the bunch tool apply the same rule.
bool IsSafeMemberName(std::string_view name);

// Member names compared without regard to case, as the runtime library of the system
// did: letters A-Z and a-z match, every other byte only itself.
bool MemberNameEquals(std::string_view a, std::string_view b);

}  // namespace install::bunch
