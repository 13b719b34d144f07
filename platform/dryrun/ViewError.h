// Why a dry run's view could not be made: one line for the user.
#pragma once

#include <stdexcept>

namespace platform::dryrun {

class ViewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform::dryrun
