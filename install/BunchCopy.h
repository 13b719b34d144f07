// The copy method of bunch archives: unpacks the members, all or the ones named, into one
// directory; the archive is read and the members written on the disk thread.
#pragma once

#include "install/CopyMethod.h"
#include "install/DestinationFile.h"
#include "install/DiskTask.h"
#include "install/bunch/BunchRec.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace install {

class BunchCopy : public CopyMethod {
public:
    static constexpr std::size_t kBufferSize = 16384;

    ~BunchCopy() override;

    // A member to unpack; without any, every member is.
    void AddMember(const std::string& name) { members_.push_back(name); }

    bool Init(const std::string& source, const std::string& destination) override;
    // Starts the reading of the next header or the unpacking of the member on the disk
    // thread, waits a moment for it, and once it has finished goes on from there.
    int Step() override;

private:
    enum class State { BetweenMembers, MemberData };

    // On the disk thread: the data of the current member in chunks, until its end, a read
    // or write failure, or stop.
    void UnpackMember(const std::atomic<bool>& stop);
    // On this thread, once the disk thread has read a header or unpacked a member.
    int EnterNextMember();
    int EndMember();
    // The end of the archive, or the reason it ended early.
    int ArchiveEnded();
    bool Wanted(const std::string& memberName) const;
    // A read error of the archive ends the whole run at once.
    bool ReadFailed();

    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::unique_ptr<bunch::BunchRec> archive_;
    std::unique_ptr<DestinationFile> destHandle_;
    std::uint16_t fatTime_ = 0;
    std::uint16_t fatDate_ = 0;
    std::string destDir_;
    std::string memberName_;
    std::vector<std::string> members_;
    State state_ = State::BetweenMembers;
    // Written by the disk thread: the next member's name (none at the end), the bytes of
    // the current member delivered so far (checked against its header), a failed write.
    const char* nextName_ = nullptr;
    std::atomic<std::uint64_t> memberBytes_{0};
    bool writeFailed_ = false;
    // Last: cancelled and waited for before the archive and the destination close.
    DiskTask disk_;
};

}  // namespace install
