// The open LZ handles: small numbers, never given out twice while open, and not again soon after closing.
#pragma once

#include "platform/lz/LzFile.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::lz {

class HandleTable {
public:
    // The one table of the process; LZCopy may reach it from a worker thread.
    static HandleTable& Instance();

    // The new handle, or -1 when kMaxOpen files are open (the system had a fixed table too).
    int Add(std::shared_ptr<LzFile> file);
    std::shared_ptr<LzFile> Find(int handle) const;
    std::shared_ptr<LzFile> Remove(int handle);
    std::vector<std::shared_ptr<LzFile>> RemoveAll();

    static constexpr std::size_t kMaxOpen = 256;
    // Numbers go round below this bound, so a handle closed by mistake twice rarely meets
    // a file opened since.
    static constexpr int kHandleBound = 0x10000;

private:
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<LzFile>> files_;
    int next_ = 0;
};

}  // namespace platform::lz
