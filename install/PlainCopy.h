// The copy method of plain files: byte for byte, in slices, with the source's times.
#pragma once

#include "install/CopyMethod.h"
#include "install/DestinationFile.h"
#include "platform/kernel/File.h"

#include <cstddef>
#include <memory>
#include <optional>

namespace install {

class PlainCopy : public CopyMethod {
public:
    // Bytes moved by one Step. The original moved 9 KB per call; a larger slice copies
    // faster, and at a quarter of a megabyte even a slow disk returns to the loop well
    // within one frame.
    static constexpr std::size_t kSliceSize = 256 * 1024;

    bool Init(const std::string& source, const std::string& destination) override;
    int Step() override;

private:
    // Closes both files; the destination's new content is dropped unless it was committed.
    void CloseFiles();
    int Finish();

    platform::kernel::File sourceHandle_;
    // The source's time when it was opened, given to the destination at the end.
    std::optional<platform::kernel::FileTime> sourceTime_;
    std::unique_ptr<DestinationFile> destHandle_;
};

}  // namespace install
