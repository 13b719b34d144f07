// A line of a registry text file that cannot be taken, with its number and the reason.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace platform::registry {

class LineError : public std::runtime_error {
public:
    LineError(std::size_t line, const std::string& reason)
        : std::runtime_error("line " + std::to_string(line) + ": " + reason), line_(line), reason_(reason) {}
    std::size_t Line() const { return line_; }
    const std::string& Reason() const { return reason_; }

private:
    std::size_t line_;
    std::string reason_;
};

}  // namespace platform::registry
