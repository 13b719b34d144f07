#include "install/PlainCopy.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "platform/kernel/EndRequest.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/PathResolution.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <chrono>

namespace install {

namespace kernel = platform::kernel;

namespace {

// How long one Step waits for the transfer before giving the loop control back.
constexpr auto kWaitPerStep = std::chrono::milliseconds(2);

}  // namespace

bool PlainCopy::Init(const std::string& source, const std::string& destination) {
    engine::Path sourcePath(source);
    engine::Path destPath(destination);
    sourceName = sourcePath.Text();
    destName = destPath.Text();
    newFile = true;
    // Reported, but the copy is still attempted; the run ends at the next idle call.
    if (!sourcePath.IsAbsolute() || !destPath.IsAbsolute()) engine::ScriptError(resources::IDS_PATH_NOT_ABSOLUTE);

    auto opened = resolvedSource ? kernel::File::Open(*resolvedSource, kernel::GENERIC_READ, kernel::OPEN_EXISTING)
                                 : kernel::File::Create(sourceName, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!opened) {
        Fail(resources::IDS_ERROR_OPENING_SOURCE, source);
        return false;
    }
    sourceHandle_ = std::move(*opened);
    // The destination is resolved once, its missing directories made on the way, and
    // written through the handle of its directory from here on.
    auto resolved = directories != nullptr ? directories->ResolveMakingDirectories(destName)
                                           : kernel::ResolveMakingDirectories(destName);
    if (resolved) destHandle_ = OpenDestFile(*resolved, destName);
    if (destHandle_ == nullptr) {
        Fail(resources::IDS_ERROR_OPENING_DESTINATION, destination);
        CloseFiles();
        return false;
    }
    if (auto facts = sourceHandle_.SizeAndTime()) {
        fileSize = static_cast<std::int64_t>(facts->size);
        sourceTime_ = facts->lastWrite;
        smallFile_ = facts->regular && facts->size <= kSliceSize;
        sourceSize_ = facts->regular ? std::optional<std::uint64_t>(facts->size) : std::nullopt;
    } else {
        fileSize = 0;
        sourceTime_.reset();
        smallFile_ = false;
        sourceSize_.reset();
    }
    fileDone = false;
    return true;
}

int PlainCopy::Step() {
    if (!sourceHandle_.IsOpen() || destHandle_ == nullptr) return 0;
    if (!transfer_.Running()) {
        // A small file the host holds in memory is copied here at once: that waits for no
        // disk, and the hop to the disk thread and back would cost more than the copy.
        if (smallFile_ && CopiedFromMemory()) return Ended();
        transfer_.Start([this](const std::atomic<bool>& stop) { Transfer(stop); });
        return 1;
    }
    const bool finished = transfer_.Finished(kWaitPerStep);
    bytesCopied = transferred_.load(std::memory_order_relaxed);
    if (!finished) return 1;
    return Ended();
}

bool PlainCopy::CopiedFromMemory() {
    buffer_.resize(static_cast<std::size_t>(fileSize));
    const auto got = sourceHandle_.ReadIfInMemory(buffer_.data(), buffer_.size());
    if (!got || *got != buffer_.size()) {
        // What was read is the new file's beginning; the disk thread copies the rest.
        if (got && *got > 0 && !destHandle_->Content().Write(buffer_.data(), *got))
            failedSide_ = kernel::File::CopySide::Write;
        transferred_ = static_cast<std::int64_t>(got.value_or(0));
        return failedSide_.has_value();
    }
    if (!destHandle_->Content().Write(buffer_.data(), buffer_.size())) failedSide_ = kernel::File::CopySide::Write;
    transferred_ = fileSize;
    bytesCopied = fileSize;
    return true;
}

int PlainCopy::Ended() {
    if (givenUp_) {
        CloseFiles();
        return 0;
    }
    if (failedSide_) {
        if (*failedSide_ == kernel::File::CopySide::Read)
            Fail(resources::IDS_ERROR_READING_FILE, sourceName);
        else
            Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        CloseFiles();
        return 0;
    }
    return Finish();
}

void PlainCopy::Transfer(const std::atomic<bool>& stop) {
    std::size_t slice = kSliceSize;
    while (!stop.load(std::memory_order_relaxed)) {
        // A signal ends the run: the file is given up at once, not finished first.
        if (kernel::EndRequested()) {
            givenUp_ = true;
            return;
        }
        kernel::File::CopySide side = kernel::File::CopySide::Read;
        const auto start = std::chrono::steady_clock::now();
        auto copied = sourceHandle_.CopyTo(destHandle_->Content(), slice, &side);
        if (!copied) {
            failedSide_ = side;
            return;
        }
        if (*copied == 0) {
            // A file that ends short of the size it had when it was opened was cut while it
            // was copied: what came is not the file.
            const auto transferred = static_cast<std::uint64_t>(transferred_.load(std::memory_order_relaxed));
            if (sourceSize_ && transferred < *sourceSize_) failedSide_ = kernel::File::CopySide::Read;
            return;
        }
        transferred_.fetch_add(static_cast<std::int64_t>(*copied), std::memory_order_relaxed);
        slice = NextSlice(slice, std::chrono::steady_clock::now() - start);
    }
}

std::size_t PlainCopy::NextSlice(std::size_t slice, std::chrono::steady_clock::duration took) {
    // Data that comes at once (from memory, a fast disk) moves in larger slices and fewer
    // calls; a slow medium gets the small slice back, so that a cancel is seen soon.
    if (took < kQuickSlice) return std::min(slice * 2, kLargestSlice);
    if (took > kSlowSlice) return std::max(slice / 2, kSliceSize);
    return slice;
}

int PlainCopy::Finish() {
    // Attributes are not copied: the destination always gets normal ones.
    // A time that cannot be set loses no data, so it does not fail the copy.
    if (sourceTime_) (void)destHandle_->Content().SetLastWriteTime(*sourceTime_);
    if (destHandle_->Commit() != kernel::ERROR_SUCCESS) {
        Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        CloseFiles();
        return 0;
    }
    CloseFiles();
    fileDone = true;
    return 0;
}

void PlainCopy::CloseFiles() {
    sourceHandle_.Close();
    destHandle_.reset();
}

}  // namespace install
