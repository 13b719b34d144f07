/*
 * Builds a shell link in memory by appending little-endian fields to a string. EncodeShellLink
 * encodes the optional strings first, because the header's flags must say which of them follow and
 * a string that is too long has to end the work early. It then appends the header, the block from
 * LinkInfo, the prepared strings and the terminal block. LinkInfo works out its offsets before it
 * writes anything, so its appends must keep the order in which the offsets were added up.
 */
#include "platform/shell/LinkFile.h"

#include "platform/shell/ScriptText.h"

#include <algorithm>

namespace platform::shell {

namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// CLSID_ShellLink, {00021401-0000-0000-C000-000000000046}, in its stored byte order.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the header's flags: a reader learns from them alone which parts follow, so a bit must be
// set exactly when its part is written.
constexpr std::uint32_t HasLinkInfo = 0x02;
constexpr std::uint32_t HasName = 0x04;
constexpr std::uint32_t HasWorkingDir = 0x10;
constexpr std::uint32_t HasArguments = 0x20;
constexpr std::uint32_t HasIconLocation = 0x40;
constexpr std::uint32_t IsUnicode = 0x80;

constexpr std::uint32_t VolumeIDAndLocalBasePath = 0x01;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
// With the offsets of the UTF-16 local path and suffix.
constexpr std::uint32_t kLinkInfoHeaderSizeUnicode = 0x24;
// Four 32-bit fields; the label follows them directly, so this is also the label's offset within
// the volume block.
constexpr std::uint32_t kVolumeIdHeaderSize = 0x10;

void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void Put64(std::string& out, std::uint64_t value) {
    // The low half goes first, which keeps all eight bytes little-endian.
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

void PutUtf16(std::string& out, std::u16string_view text) {
    for (const char16_t unit : text) Put16(out, unit);
}

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
}

std::string LinkInfo(const ShellLinkData& link) {
    const std::u16string path = ToUtf16(link.targetPath);
    // Any character above 127 in the path or the label selects the longer header with the two
    // UTF-16 offsets, even one that code page 1252 has.
    const bool unicode = !IsAscii(path) || !IsAscii(ToUtf16(link.volumeLabel));
    const std::uint32_t headerSize = unicode ? kLinkInfoHeaderSizeUnicode : kLinkInfoHeaderSize;

    std::string volume;
    const std::string label = ToAnsi(ToUtf16(link.volumeLabel));
    // The block's size counts itself and the label's NUL: the label "MV" gives 16 + 2 + 1 = 19.
    Put32(volume, static_cast<std::uint32_t>(kVolumeIdHeaderSize + label.size() + 1));
    Put32(volume, link.driveType);
    Put32(volume, link.driveSerialNumber);
    Put32(volume, kVolumeIdHeaderSize);
    volume += label;
    volume += '\0';

    // Adding the char '\0' really appends a byte; an empty "\0" literal would append nothing and
    // leave the path unterminated.
    const std::string ansiPath = ToAnsi(path) + '\0';
    const std::string ansiSuffix(1, '\0');
    const auto volumeOffset = headerSize;
    // Offsets count from the start of the block. For "C:\A.EXE" with no label, the volume is at
    // 28, the path at 28 + 17 = 45, the suffix at 45 + 9 = 54, and the size is 55.
    const auto pathOffset = static_cast<std::uint32_t>(volumeOffset + volume.size());
    const auto suffixOffset = static_cast<std::uint32_t>(pathOffset + ansiPath.size());
    const auto unicodePathOffset = static_cast<std::uint32_t>(suffixOffset + ansiSuffix.size());
    // Two bytes for each unit of the path and for its NUL; the size then adds 2 for the empty
    // UTF-16 suffix.
    const auto unicodeSuffixOffset = static_cast<std::uint32_t>(unicodePathOffset + 2 * (path.size() + 1));
    const auto size = unicode ? unicodeSuffixOffset + 2 : unicodePathOffset;

    std::string info;
    Put32(info, size);
    Put32(info, headerSize);
    Put32(info, VolumeIDAndLocalBasePath);
    Put32(info, volumeOffset);
    Put32(info, pathOffset);
    Put32(info, 0);  // no network share
    Put32(info, suffixOffset);
    if (unicode) {
        Put32(info, unicodePathOffset);
        Put32(info, unicodeSuffixOffset);
    }
    info += volume;
    info += ansiPath;
    info += ansiSuffix;
    if (unicode) {
        PutUtf16(info, path);
        // The first zero ends the path, the second is the whole of the empty suffix.
        Put16(info, 0);
        Put16(info, 0);
    }
    return info;
}

}  // namespace

std::optional<std::string> EncodeShellLink(const ShellLinkData& link) {
    // The string data in the format's order: name (description), working directory,
    // arguments, icon location.
    const std::pair<const std::optional<std::string>*, std::uint32_t> strings[] = {
        {&link.description, HasName},
        {&link.workingDirectory, HasWorkingDir},
        {&link.arguments, HasArguments},
        {&link.iconLocation, HasIconLocation}};
    std::uint32_t flags = HasLinkInfo | IsUnicode;
    std::string stringData;
    for (const auto& [text, flag] : strings) {
        // A string that is absent leaves no trace, but one that is present and empty still sets
        // its flag and writes a count of 0.
        if (!*text) continue;
        const std::u16string units = ToUtf16(**text);
        // Checked before the cast below, which would otherwise cut the count to its low 16 bits.
        if (units.size() > kMaxLinkStringUnits) return std::nullopt;
        flags |= flag;
        // The count is in UTF-16 units, not bytes, and no NUL follows the string.
        Put16(stringData, static_cast<std::uint16_t>(units.size()));
        PutUtf16(stringData, units);
    }

    std::string out;
    Put32(out, kHeaderSize);
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    Put32(out, flags);
    Put32(out, link.fileAttributes);
    Put64(out, link.creationTime);
    Put64(out, link.accessTime);
    Put64(out, link.writeTime);
    Put32(out, link.fileSize);
    // The cast keeps the bits of a negative index: -1 is stored as FF FF FF FF.
    Put32(out, static_cast<std::uint32_t>(link.iconIndex));
    Put32(out, link.showCommand);
    Put16(out, link.hotKey);
    // Reserved fields, which bring the header from 66 bytes to the 76 that kHeaderSize announces.
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    out += LinkInfo(link);
    out += stringData;
    Put32(out, 0);  // terminal block of the (empty) extra data
    return out;
}

}  // namespace platform::shell
