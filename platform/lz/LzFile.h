// One open LZ handle: a source (its reader) or a destination (its temporary file), and its part in a running copy.
#pragma once

#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/lz/SourceReader.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::lz {

class LzFile {
public:
    enum class Kind { Source, Destination };

    explicit LzFile(kernel::File source) : kind_(Kind::Source), reader_(std::in_place, std::move(source)) {}
    explicit LzFile(kernel::FileReplacement destination)
        : kind_(Kind::Destination), destination_(std::move(destination)) {}

    Kind GetKind() const { return kind_; }
    // Only between BeginCopy and EndCopy, by the copy that holds the file.
    SourceReader& Reader() { return *reader_; }
    kernel::FileReplacement& Destination() { return destination_; }
    // Set by Close; a running copy looks at it between chunks.
    const std::atomic<bool>& ClosedFlag() const { return closed_; }

    // Takes the file for one copy: false when another copy holds it, when it is closed,
    // or for a destination whose earlier copy failed (its temporary file is gone).
    bool BeginCopy();
    // Gives the file back. For a destination, a failed copy discards the temporary file
    // at once. False when the handle was closed while the copy ran: then nothing of the
    // copy stays (a destination is discarded) and the copy counts as failed.
    bool EndCopy(bool succeeded);
    // LZClose: at once when no copy holds the file (a destination with a complete copy is
    // put in place, any other discarded); else the copy stops at its next chunk and
    // EndCopy discards.
    void Close();

private:
    enum class State { Fresh, Complete, Spoiled };

    const Kind kind_;
    std::optional<SourceReader> reader_;
    kernel::FileReplacement destination_;
    std::mutex mutex_;
    bool busy_ = false;
    State state_ = State::Fresh;
    std::atomic<bool> closed_{false};
};

}  // namespace platform::lz
