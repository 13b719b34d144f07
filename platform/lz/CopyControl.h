// What a running copy looks at between chunks: the requests to stop it and the progress counter.
#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>

namespace platform::lz {

struct CopyControl {
    // Stopped by its owner (LzCopyJob); an empty token never stops.
    std::stop_token stop;
    // Set by LZClose of the source or the destination while the copy runs.
    const std::atomic<bool>* sourceClosed = nullptr;
    const std::atomic<bool>* destinationClosed = nullptr;
    // Bytes written to the destination so far; may be null.
    std::atomic<std::uint64_t>* bytesWritten = nullptr;

    bool Cancelled() const {
        return stop.stop_requested() || (sourceClosed != nullptr && sourceClosed->load(std::memory_order_relaxed)) ||
               (destinationClosed != nullptr && destinationClosed->load(std::memory_order_relaxed));
    }
};

}  // namespace platform::lz
