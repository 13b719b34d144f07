// The verbs of setup-machine and the errors that carry their exit code.
#pragma once

#include "platform/registry/RegFile.h"
#include "tools/cli/ToolMain.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools::setup_machine {

using cli::Failure;
using cli::UsageError;

// What setup-machine refuses to act on (a disk image that is no usable disk, a directory
// that is no machine): one line and exit code 2, as setup-engine gives for it.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses (Refusal) a directory of other things, which is never filled with a Windows tree,
// and unless mayCreate (the verbs that prepare a machine), a missing or empty one: a
// mistyped name is not made into a new machine.
void CheckMachine(const std::filesystem::path& machine, bool mayCreate);

void Init(const std::filesystem::path& machine);
// Makes a host directory the drive, or puts disk images in it (read-only; several make a
// disk changer with the first in the drive). Throws Refusal for an image that is no
// usable disk; the drive then stays as it was.
void Mount(const std::filesystem::path& machine, const std::string& drive,
           const std::vector<std::filesystem::path>& sources);
void ImportRegistry(const std::filesystem::path& machine, const std::filesystem::path& file);
// file "-" writes to standard output.
void ExportRegistry(const std::filesystem::path& machine, const std::filesystem::path& file,
                    const std::optional<std::string>& key, platform::registry::RegFileFormat format);

// Prints the renames that wait in WININIT.INI for the next restart, one per line:
// "DEST <- SOURCE", or "delete SOURCE" for a NUL line.
void Pending(const std::filesystem::path& machine);
// Restarts the machine: prints one line per action carried out, reports each failed
// one on standard error and throws Failure when any failed.
void Restart(const std::filesystem::path& machine);

// A run of the change journal as the command line names it (a positive number); throws
// UsageError for anything else.
using RunNumber = std::int64_t;
RunNumber ParseRun(const std::string& text);

// The runs of the change journal, one line each.
void Runs(const std::filesystem::path& machine);
// What a run changed (the newest run that is not undone when none is named): as text with
// Windows paths or host paths, or as JSON with both.
enum class ChangesForm { WindowsPaths, HostPaths, Json };
void Changes(const std::filesystem::path& machine, std::optional<RunNumber> run, ChangesForm form);
// Puts back what a run changed; throws Failure when it is refused or not complete.
void Undo(const std::filesystem::path& machine, std::optional<RunNumber> run, bool force);

// Writes Wine's registry files (system.reg, user.reg, userdef.reg) from registry.db,
// keeping what Wine changed since the last exchange; where both changed a value,
// registry.db wins.
void WineSync(const std::filesystem::path& machine);
// Reads Wine's registry files into registry.db, keeping what the registry changed since
// the last exchange; where both changed a value, Wine's files win.
void WineImport(const std::filesystem::path& machine);

}  // namespace tools::setup_machine
