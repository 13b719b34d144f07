// The verbs of setup-machine and the errors that carry their exit code.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace tools::setup_machine {

// A command line that cannot be carried out as written: exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Bad input or a failed operation: exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Init(const std::filesystem::path& machine);
void Mount(const std::filesystem::path& machine, const std::string& drive, const std::filesystem::path& directory);
void ImportRegistry(const std::filesystem::path& machine, const std::filesystem::path& file);
// file "-" writes to standard output.
void ExportRegistry(const std::filesystem::path& machine, const std::filesystem::path& file,
                    const std::optional<std::string>& key);

// Prints the renames that wait in WININIT.INI for the next restart, one per line:
// "DEST <- SOURCE", or "delete SOURCE" for a NUL line.
void Pending(const std::filesystem::path& machine);
// Restarts the machine: prints one line per action carried out, reports each failed
// one on standard error and throws Failure when any failed.
void Restart(const std::filesystem::path& machine);

// 'path' in double quotes, as every message writes a path.
std::string Quote(const std::filesystem::path& path);

}  // namespace tools::setup_machine
