#include "install/PlainCopy.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/PathResolution.h"
#include "resources/ResourceIds.h"

namespace install {

namespace kernel = platform::kernel;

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
    auto resolved = kernel::ResolveMakingDirectories(destName);
    if (resolved) destHandle_ = OpenDestFile(*resolved, destName);
    if (destHandle_ == nullptr) {
        Fail(resources::IDS_ERROR_OPENING_DESTINATION, destination);
        CloseFiles();
        return false;
    }
    if (auto facts = sourceHandle_.SizeAndTime()) {
        fileSize = static_cast<std::int64_t>(facts->size);
        sourceTime_ = facts->lastWrite;
    } else {
        fileSize = 0;
        sourceTime_.reset();
    }
    fileDone = false;
    return true;
}

int PlainCopy::Step() {
    if (!sourceHandle_.IsOpen() || destHandle_ == nullptr) return 0;
    kernel::File::CopySide failedSide = kernel::File::CopySide::Read;
    auto copied = sourceHandle_.CopyTo(destHandle_->Content(), kSliceSize, &failedSide);
    if (!copied) {
        if (failedSide == kernel::File::CopySide::Read)
            Fail(resources::IDS_ERROR_READING_FILE, sourceName);
        else
            Fail(resources::IDS_ERROR_WRITING_FILE, destName);
        CloseFiles();
        return 0;
    }
    if (*copied == 0) return Finish();
    bytesCopied += static_cast<std::int64_t>(*copied);
    return 1;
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
