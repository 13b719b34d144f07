// ISO 9660 CD images: the volume descriptor read here (label, size), the tree read
// through libarchive (Joliet and Rock Ridge names where present).
#pragma once

#include "platform/diskimage/ImageBytes.h"
#include "platform/kernel/WinError.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct archive;

namespace platform::diskimage {

using kernel::Result;
using kernel::WinError;

struct IsoVolume {
    std::string label;  // the Joliet volume identifier where there is one, else the primary one
    std::uint32_t serialNumber = 0;
    std::uint32_t totalBlocks = 0;  // of 2048 bytes
};

// A Joliet descriptor (2048 bytes) is a supplementary one whose escape sequence names UCS-2
// level 1, 2 or 3.
bool IsJolietDescriptor(const std::uint8_t* descriptor);

// ERROR_NOT_DOS_DISK when the image has no primary volume descriptor.
[[nodiscard]] Result<IsoVolume> ReadIsoVolume(const ImageBytes& bytes);

struct IsoEntry {
    std::string path;  // UTF-8, components separated by "/"
    bool directory = false;
    bool regular = false;     // a plain file; links and devices of Rock Ridge are neither
    bool executable = false;  // Rock Ridge gives it a run bit: a host program on the CD
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;
    // A second name of a file (a hard link): the path of the name that came with the data.
    std::string hardLinkTarget;
};

// The entries of an image one after the other, with the data of the current one.
class IsoReader {
public:
    // ERROR_NOT_DOS_DISK when libarchive cannot take the image as ISO 9660.
    [[nodiscard]] static Result<std::unique_ptr<IsoReader>> Open(const std::filesystem::path& image);
    ~IsoReader();
    IsoReader(const IsoReader&) = delete;
    IsoReader& operator=(const IsoReader&) = delete;

    // ERROR_NO_MORE_FILES at the end; ERROR_SECTOR_NOT_FOUND when the image is cut or damaged
    // where the next entry should be.
    [[nodiscard]] WinError Next(IsoEntry& entry);
    // Hands the current entry's bytes to sink (false stops with ERROR_WRITE_FAULT);
    // ERROR_CRC when they cannot be read or end before the entry's size.
    [[nodiscard]] WinError ReadData(const std::function<bool(const char*, std::size_t)>& sink);
    // The bytes of the image read so far, for progress.
    std::uint64_t BytesRead() const;

private:
    explicit IsoReader(::archive* archive) : archive_(archive) {}
    ::archive* archive_;
    std::uint64_t declaredSize_ = 0;
};

}  // namespace platform::diskimage
