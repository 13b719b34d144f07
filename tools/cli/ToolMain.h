// What the command-line tools share: the errors that carry their exit code, caught in one place.
#pragma once

#include <functional>
#include <stdexcept>
#include <string_view>

namespace tools::cli {

// A command line that cannot be carried out as written: exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bad input or a failed operation: exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs a tool's work and turns what it throws into one line "<program>: <what>" on standard
// error (the usage text after it for a UsageError) and the exit code the error carries.
int RunToolMain(std::string_view program, std::string_view usage, const std::function<int()>& run);

}  // namespace tools::cli
