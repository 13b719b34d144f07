// The copy method of plain files: byte for byte, on the disk thread, with the source's times.
#pragma once

#include "install/CopyMethod.h"
#include "install/DestinationFile.h"
#include "install/DiskTask.h"
#include "platform/kernel/File.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace install {

class PlainCopy : public CopyMethod {
public:
    // Bytes the disk thread moves between two looks at whether it is to stop, at first and
    // on a slow medium. The original moved 9 KB per call; a larger slice copies faster, and
    // at a quarter of a megabyte even a slow disk lets a cancelled run end soon. Data that
    // comes at once moves in slices up to the largest.
    static constexpr std::size_t kSliceSize = 256 * 1024;
    static constexpr std::size_t kLargestSlice = 8 * 1024 * 1024;
    // A slice that took less doubles, one that took more halves.
    static constexpr auto kQuickSlice = std::chrono::milliseconds(10);
    static constexpr auto kSlowSlice = std::chrono::milliseconds(50);
    // The slice after one that took so long.
    static std::size_t NextSlice(std::size_t slice, std::chrono::steady_clock::duration took);

    bool Init(const std::string& source, const std::string& destination) override;
    // The first call starts the copy of the data on the disk thread and returns at once, so
    // that the run shows the names; the next ones wait a moment for it, then report its
    // progress or its end. A file of one slice is copied by the first call itself.
    int Step() override;

private:
    // Closes both files; the destination's new content is dropped unless it was committed.
    void CloseFiles();
    // On the disk thread: the data in slices until the end of the source, a failure, stop,
    // or a signal that ends the run.
    void Transfer(const std::atomic<bool>& stop);
    // Copies a small file whose data the host holds in memory; false when the disk thread
    // is to copy (the rest of) it.
    bool CopiedFromMemory();
    // After the data: the failure of either side, or the file put in place.
    int Ended();
    int Finish();

    platform::kernel::File sourceHandle_;
    // The source's time when it was opened, given to the destination at the end.
    std::optional<platform::kernel::FileTime> sourceTime_;
    bool smallFile_ = false;
    std::vector<char> buffer_;
    std::unique_ptr<DestinationFile> destHandle_;
    // The size of a plain file when it was opened: the least that its copy reads.
    std::optional<std::uint64_t> sourceSize_;
    // Written by the transfer: the bytes so far, the side that failed, and whether a signal
    // made it give the file up.
    std::atomic<std::int64_t> transferred_{0};
    std::optional<platform::kernel::File::CopySide> failedSide_;
    bool givenUp_ = false;
    // Last: cancelled and waited for before the files close.
    DiskTask transfer_;
};

}  // namespace install
