// The archive writer.
#include "install/bunch/BunchWriter.h"

#include "install/bunch/LzwEncoder.h"

#include <limits>
#include <vector>

namespace install::bunch {

using platform::kernel::ERROR_INVALID_NAME;
using platform::kernel::ERROR_INVALID_PARAMETER;

// The header goes out ahead of the body and is built from its final length, so the whole member is
// compressed in memory before the first write.
Result<WrittenMember> BunchWriter::AddMember(const MemberInfo& info, std::span<const std::uint8_t> data, bool stored) {
    // The added 1 is the terminating zero, which nameLength counts too.
    if (!IsSafeMemberName(info.name) || info.name.size() + 1 > MaxNameLength ||
        info.name.find('\0') != std::string::npos)
        return Result<WrittenMember>::Failure(ERROR_INVALID_NAME);
    if (data.size() > std::numeric_limits<std::uint32_t>::max())
        return Result<WrittenMember>::Failure(ERROR_INVALID_PARAMETER);

    std::vector<std::uint8_t> compressed;
    // body only views data or compressed, so compressed is declared outside the branch to live
    // until the write.
    std::span<const std::uint8_t> body = data;
    WrittenMember written;
    if (!stored) {
        compressed = LzwEncode(data);
        // Empty data encodes to two bytes, a 9-bit EndCode plus padding; 2 is not below 0, so it
        // stays stored with dataLength 0.
        if (compressed.size() < data.size()) {
            body = compressed;
            written.method = StorageMethod::Lzw;
        }
    }
    // The cast cannot truncate: body is never longer than data, whose size was checked above.
    written.dataLength = std::uint32_t(body.size());

    const std::size_t nameLength = info.name.size() + 1;
    const MemberHeader header = MemberHeader::Make(written.method, nameLength, std::uint32_t(data.size()),
                                                   written.dataLength, info.fatDate, info.fatTime);
    // Header and name go out in one write.
    std::vector<std::uint8_t> front(header.bytes.begin(), header.bytes.end());
    front.insert(front.end(), info.name.begin(), info.name.end());
    front.push_back(0);
    if (auto w = file_.Write(front.data(), front.size()); !w) return Result<WrittenMember>::Failure(w.Error());
    if (!body.empty()) {
        if (auto w = file_.Write(body.data(), body.size()); !w) return Result<WrittenMember>::Failure(w.Error());
    }
    return written;
}

}  // namespace install::bunch
