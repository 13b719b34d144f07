#include "platform/lz/LzFile.h"

namespace platform::lz {

bool LzFile::BeginCopy() {
    std::lock_guard lock(mutex_);
    if (busy_ || closed_.load() || state_ == State::Spoiled) return false;
    busy_ = true;
    return true;
}

bool LzFile::EndCopy(bool succeeded) {
    std::lock_guard lock(mutex_);
    busy_ = false;
    const bool closed = closed_.load();
    if (kind_ == Kind::Destination) {
        if (succeeded && !closed && state_ != State::Spoiled) {
            state_ = State::Complete;
        } else {
            // Whole or not at all: a destination that once got a broken copy never goes in place.
            state_ = State::Spoiled;
            destination_.Discard();
        }
    } else if (closed) {
        reader_.reset();
    }
    return !closed;
}

void LzFile::Close() {
    std::lock_guard lock(mutex_);
    if (closed_.exchange(true) || busy_) return;
    if (kind_ == Kind::Destination) {
        if (state_ == State::Complete)
            // Written whole by the copy on its worker thread. LZClose returns nothing, so a
            // failed rename has no one to tell.
            (void)destination_.Commit();
        else
            destination_.Discard();
    } else {
        reader_.reset();
    }
}

}  // namespace platform::lz
