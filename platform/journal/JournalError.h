// A journal that cannot be used as asked (damaged, from a newer version, a run that is not
// there, an undo that is refused); the message is one line for the user.
#pragma once

#include <stdexcept>

namespace platform::journal {

class JournalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::journal
