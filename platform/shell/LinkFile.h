// The bytes of a shell link (.lnk) file in the published binary format: header, link
// info with the local path, the string data and the terminal block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::shell {

constexpr std::uint32_t DRIVE_REMOVABLE = 2;
constexpr std::uint32_t DRIVE_FIXED = 3;

constexpr std::uint32_t SW_SHOWNORMAL = 1;
constexpr std::uint32_t SW_SHOWMINNOACTIVE = 7;

struct ShellLinkData {
    // The target's full Windows path, "C:\MV\APP.EXE".
    std::string targetPath;
    // The volume the target lies on.
    std::uint32_t driveType = DRIVE_FIXED;
    std::uint32_t driveSerialNumber = 0;
    std::string volumeLabel;
    // What the target was when the link was made; zero when it does not exist yet.
    std::uint32_t fileAttributes = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t accessTime = 0;
    std::uint64_t writeTime = 0;
    std::uint32_t fileSize = 0;

    std::optional<std::string> description;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> arguments;
    std::optional<std::string> iconLocation;
    std::int32_t iconIndex = 0;
    std::uint32_t showCommand = SW_SHOWNORMAL;
    std::uint16_t hotKey = 0;
};

// The longest string the format can hold (its count is 16 bits).
constexpr std::size_t kMaxLinkStringUnits = 0xFFFF;

// The file's bytes. The strings are taken as UTF-8 where they are valid UTF-8 and as the
// Windows ANSI code page (1252) elsewhere; the string data is written in UTF-16, the
// local path in the ANSI code page and, when it holds other characters, in UTF-16 too.
// None when a string is longer than kMaxLinkStringUnits.
std::optional<std::string> EncodeShellLink(const ShellLinkData& link);

}  // namespace platform::shell
