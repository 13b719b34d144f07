#include "install/BunchCopy.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "install/EngineOpenBunch.h"
#include "install/bunch/MemberHeader.h"
#include "platform/kernel/FileTime.h"
#include "resources/ResourceIds.h"

#include <chrono>

namespace install {

namespace kernel = platform::kernel;

namespace {

// How long one Step waits for the disk thread before giving the loop control back.
constexpr auto kWaitPerStep = std::chrono::milliseconds(2);

}  // namespace

BunchCopy::~BunchCopy() {
    disk_.Cancel();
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
    if (!disk_.Running()) {
        if (state_ == State::BetweenMembers)
            disk_.Start([this](const std::atomic<bool>&) { nextName_ = bunch::NextMember(*archive_); });
        else
            disk_.Start([this](const std::atomic<bool>& stop) { UnpackMember(stop); });
    }
    const bool finished = disk_.Finished(kWaitPerStep);
    if (state_ == State::MemberData)
        bytesCopied = static_cast<std::int64_t>(memberBytes_.load(std::memory_order_relaxed));
    if (!finished) return 1;
    return state_ == State::BetweenMembers ? EnterNextMember() : EndMember();
}

int BunchCopy::EnterNextMember() {
    if (nextName_ == nullptr) return ArchiveEnded();
    memberName_ = nextName_;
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
    memberBytes_ = 0;
    bytesCopied = 0;
    writeFailed_ = false;
    state_ = State::MemberData;
    newFile = true;
    fileDone = false;
    return 1;
}

void BunchCopy::UnpackMember(const std::atomic<bool>& stop) {
    while (!stop.load(std::memory_order_relaxed)) {
        const std::size_t length = bunch::ReadMember(*archive_, buffer_.data(), buffer_.size());
        if (length == 0 || archive_->readError != 0) return;
        auto written = destHandle_->Content().Write(buffer_.data(), length);
        if (!written || *written != length) {
            writeFailed_ = true;
            return;
        }
        memberBytes_.fetch_add(length, std::memory_order_relaxed);
    }
}

int BunchCopy::EndMember() {
    if (ReadFailed()) return 0;
    if (writeFailed_) {
        destHandle_.reset();
        Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        return 0;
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
