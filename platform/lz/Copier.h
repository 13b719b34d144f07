// The work of LZCopy: takes both handles, expands or copies, and leaves the destination complete or discarded.
#pragma once

#include "platform/lz/CopyControl.h"

#include <cstdint>

namespace platform::lz {

class Copier {
public:
    // LZCopy under a control: a stopped copy gives LZERROR_WRITE, one whose source or
    // destination handle was closed meanwhile LZERROR_BADINHANDLE or LZERROR_BADOUTHANDLE.
    static std::int32_t Run(int source, int destination, CopyControl control);
};

}  // namespace platform::lz
