/*
 * Expands or copies one file through a pair of LZ handles, waiting for the job a moment at a time.
 * Init opens both handles, Step starts the job once newFile is cleared and then polls it, and
 * Finish turns its result into fileDone or a reported failure. Step returns 1 while it wants
 * another call and 0 at the end, so success is told by fileDone, not by the return value.
 */
#include "install/ExpandCopy.h"
#include "resources/ResourceIds.h"

#include <chrono>

namespace install {

namespace lz = platform::lz;

namespace {

// How long one Step waits for the expansion before giving the loop control back.
constexpr auto kWaitPerStep = std::chrono::milliseconds(2);

}  // namespace

ExpandCopy::~ExpandCopy() { CloseFiles(); }

bool ExpandCopy::Init(const std::string& source, const std::string& destination) {
    sourceLz_ = lz::LZOpenFileA(source, &sourceOf_, lz::OF_READ);
    if (sourceLz_ < 0) {
        Fail(resources::IDS_ERROR_OPENING_SOURCE, source);
        return false;
    }
    destLz_ = lz::LZOpenFileA(destination, &destOf_, lz::OF_CREATE);
    if (destLz_ < 0) {
        Fail(resources::IDS_ERROR_OPENING_DESTINATION, destination);
        CloseFiles();
        return false;
    }
    sourceName = source;
    destName = destination;
    fileDone = false;
    newFile = true;
    return true;
}

int ExpandCopy::Step() {
    if (newFile) return 1;
    if (job_ == nullptr) job_ = std::make_unique<lz::LzCopyJob>(sourceLz_, destLz_);
    if (!job_->WaitFor(kWaitPerStep)) {
        bytesCopied = static_cast<std::int64_t>(job_->BytesWritten());
        return 1;
    }
    return Finish(job_->Result());
}

int ExpandCopy::Finish(std::int32_t result) {
    job_.reset();
    CloseFiles();
    // A negative result is a failure, never a count: the destination keeps its old content.
    if (result < 0) {
        bytesCopied = 0;
        if (result == lz::LZERROR_WRITE || result == lz::LZERROR_BADOUTHANDLE)
            Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        else
            Fail(resources::IDS_ERROR_READING_FILE, sourceName);
        return 0;
    }
    bytesCopied = result;
    fileDone = true;
    return 0;
}

void ExpandCopy::CloseFiles() {
    // The job was given both handles, so it is dropped before they close.
    job_.reset();
    // Zero counts as an open handle; only negative values mean none. The reset to -1 lets the
    // destructor call this again after Finish without closing twice.
    if (sourceLz_ >= 0) lz::LZClose(sourceLz_);
    if (destLz_ >= 0) lz::LZClose(destLz_);
    sourceLz_ = -1;
    destLz_ = -1;
}

}  // namespace install
