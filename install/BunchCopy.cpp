#include "install/BunchCopy.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "install/EngineOpenBunch.h"
#include "install/bunch/MemberHeader.h"
#include "platform/kernel/FileTime.h"
#include "resources/ResourceIds.h"

namespace install {

namespace kernel = platform::kernel;

BunchCopy::~BunchCopy() {
    if (archive_ != nullptr) bunch::CloseBunch(std::move(archive_));
}

bool BunchCopy::Init(const std::string& source, const std::string& destination) {
    sourceName = source;
    destDir_ = destination;
    engine::Path directory(destDir_);
    if (const std::uint32_t error = directory.MakeDirectories(true); error != 0)
        engine::ScriptError(resources::IDS_ERROR_CREATING_DIRECTORY, {destination, static_cast<std::int32_t>(error)});
    kernel::WinError error = kernel::ERROR_SUCCESS;
    archive_ = OpenBunch(source, &error);
    if (archive_ == nullptr) {
        engine::LogPrint("Open src file %s failed %d\n", {source, error});
        Fail(resources::IDS_ERROR_OPENING_SOURCE, source);
        return false;
    }
    return true;
}

int BunchCopy::Step() {
    switch (state_) {
    case State::BetweenMembers: return EnterNextMember();
    case State::ReadChunk: return ReadChunk();
    case State::WriteChunk: return WriteChunk();
    }
    engine::FatalText("Bad unbunch state");
    return 0;
}

int BunchCopy::EnterNextMember() {
    const char* name = bunch::NextMember(*archive_);
    if (name == nullptr) return ArchiveEnded();
    memberName_ = name;
    // An unselected member costs only its header; the next NextMember skips its data.
    if (!Wanted(memberName_)) return 1;
    // A name from the archive must not reach outside the destination directory.
    if (!bunch::IsSafeMemberName(memberName_)) {
        engine::FatalText("Member name %s in %s would leave the directory %s", {memberName_, sourceName, destDir_});
        return 0;
    }
    fatTime_ = archive_->header.FatTime();
    fatDate_ = archive_->header.FatDate();
    fileSize = archive_->header.UnpackedSize();
    engine::Path dest(destDir_);
    dest.AppendComponent(memberName_);
    destName = dest.Text();
    destHandle_ = OpenDestFile(destName);
    if (destHandle_ == nullptr) {
        Fail(resources::IDS_ERROR_OPENING_DESTINATION, destName);
        return 0;
    }
    bytesCopied = 0;
    memberBytes_ = 0;
    state_ = State::ReadChunk;
    newFile = true;
    fileDone = false;
    return 1;
}

int BunchCopy::ReadChunk() {
    chunkLength_ = bunch::ReadMember(*archive_, buffer_.data(), buffer_.size());
    if (ReadFailed()) return 0;
    if (chunkLength_ != 0) {
        state_ = State::WriteChunk;
        return 1;
    }
    // A member that delivers fewer bytes than its header promises is damaged: it must not
    // be installed as if it were whole.
    if (memberBytes_ != archive_->header.UnpackedSize()) {
        destHandle_.reset();
        Fail(resources::IDS_ERROR_READING_FILE, sourceName);
        return 0;
    }
    kernel::FileTime time;
    // A time that cannot be set loses no data, so it does not fail the copy.
    if (kernel::DosDateTimeToFileTime(fatDate_, fatTime_, time)) (void)destHandle_->Content().SetLastWriteTime(time);
    const kernel::WinError committed = destHandle_->Commit();
    destHandle_.reset();
    if (committed != kernel::ERROR_SUCCESS) {
        Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        return 0;
    }
    fileDone = true;
    state_ = State::BetweenMembers;
    return 1;
}

int BunchCopy::WriteChunk() {
    auto written = destHandle_->Content().Write(buffer_.data(), chunkLength_);
    if (!written || *written != chunkLength_) {
        destHandle_.reset();
        Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        return 0;
    }
    bytesCopied += static_cast<std::int64_t>(chunkLength_);
    memberBytes_ += chunkLength_;
    state_ = State::ReadChunk;
    return 1;
}

int BunchCopy::ArchiveEnded() {
    if (ReadFailed()) return 0;
    // A whole archive ends where no byte follows the last member; any other ending is a
    // damaged archive, whose remaining files would silently be missing.
    if (archive_->ending != bunch::BunchEnding::EndOfArchive) Fail(resources::IDS_ERROR_READING_FILE, sourceName);
    return 0;
}

bool BunchCopy::Wanted(const std::string& memberName) const {
    if (members_.empty()) return true;
    for (const std::string& wanted : members_) {
        if (bunch::MemberNameEquals(wanted, memberName)) return true;
    }
    return false;
}

bool BunchCopy::ReadFailed() {
    if (archive_->readError == 0) return false;
    destHandle_.reset();
    engine::FatalErrno("bunch", static_cast<int>(archive_->readError));
    return true;
}

}  // namespace install
