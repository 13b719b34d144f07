// The copy method of files from the Windows distribution disks: expanded when stored
// compressed, copied unchanged otherwise, on a worker thread so that the window stays live.
#pragma once

#include "install/CopyMethod.h"
#include "platform/lz/LzCopyJob.h"
#include "platform/lz/LzExpand.h"

#include <memory>

namespace install {

class ExpandCopy : public CopyMethod {
public:
    ~ExpandCopy() override;

    bool Init(const std::string& source, const std::string& destination) override;
    // The first calls only let the run show the names; then the file expands in the
    // background while each call waits for it a moment.
    int Step() override;

private:
    int Finish(std::int32_t result);
    void CloseFiles();

    int sourceLz_ = -1;
    int destLz_ = -1;
    platform::lz::OFSTRUCT sourceOf_;
    platform::lz::OFSTRUCT destOf_;
    std::unique_ptr<platform::lz::LzCopyJob> job_;
};

}  // namespace install
