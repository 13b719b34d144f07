// The copy method of bunch archives: unpacks the members, all or the ones named, into one
// directory, one header or one chunk per slice.
#pragma once

#include "install/CopyMethod.h"
#include "install/DestinationFile.h"
#include "install/bunch/BunchRec.h"

#include <array>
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
    int Step() override;

private:
    enum class State { BetweenMembers, ReadChunk, WriteChunk };

    int EnterNextMember();
    int ReadChunk();
    int WriteChunk();
    // The end of the archive, or the reason it ended early.
    int ArchiveEnded();
    bool Wanted(const std::string& memberName) const;
    // A read error of the archive ends the whole run at once.
    bool ReadFailed();

    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t chunkLength_ = 0;
    std::unique_ptr<bunch::BunchRec> archive_;
    std::unique_ptr<DestinationFile> destHandle_;
    std::uint16_t fatTime_ = 0;
    std::uint16_t fatDate_ = 0;
    std::string destDir_;
    std::string memberName_;
    std::vector<std::string> members_;
    State state_ = State::BetweenMembers;
    // Bytes of the current member delivered so far, checked against its header.
    std::uint64_t memberBytes_ = 0;
};

}  // namespace install
