// A failure of the registry store, carrying the Windows error the registry call returns.
#pragma once

#include "platform/kernel/WinError.h"

#include <stdexcept>
#include <string>

namespace platform::registry {

class StoreError : public std::runtime_error {
public:
    StoreError(kernel::WinError error, const std::string& message) : std::runtime_error(message), error_(error) {}
    [[nodiscard]] kernel::WinError Error() const { return error_; }

private:
    kernel::WinError error_;
};

}  // namespace platform::registry
