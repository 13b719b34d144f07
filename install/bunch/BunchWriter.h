// Writes bunch archives with stored or LZW-compressed members.
#pragma once

#include "install/bunch/ArchiveFile.h"
#include "install/bunch/MemberHeader.h"

#include <cstdint>
#include <span>
#include <string>

namespace install::bunch {

struct MemberInfo {
    std::string name;
    std::uint16_t fatDate = 0x21;  // 1980-01-01
    std::uint16_t fatTime = 0;
};

struct WrittenMember {
    StorageMethod method = StorageMethod::Stored;
    std::uint32_t dataLength = 0;
};

class BunchWriter {
public:
    // Members are written at the file's current position, one after the other.
    explicit BunchWriter(ArchiveFile& file) : file_(file) {}

    // Writes one member: LZW-compressed unless stored is asked for or the compressed
    // stream would not be smaller than the data. Fails with ERROR_INVALID_NAME for a
    // name that extraction would refuse or that does not fit the header, with
    // ERROR_INVALID_PARAMETER for data of 4 GiB or more, or with the file's error.
    Result<WrittenMember> AddMember(const MemberInfo& info, std::span<const std::uint8_t> data, bool stored);

private:
    ArchiveFile& file_;
};

}  // namespace install::bunch
