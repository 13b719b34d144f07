// Where an entry the journal records lies, relative to its machine: a drive letter and the
// host names below the drive's root ("C:/MORVANE/a.txt"), or host names below the machine
// directory ("./dosdevices/d:"). A copied or moved machine keeps its records, and no record
// can name anything outside the machine it is read with.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::journal {

struct Place {
    // 'A' to 'Z', or 0 for the machine directory itself.
    char drive = 0;
    std::vector<std::string> names;

    bool InMachineDirectory() const { return drive == 0; }
    // The stored form.
    std::string Text() const;
    // The names joined by '/', "" for the root.
    std::string Relative() const;
    // "C:\MORVANE\a.txt" in code page 1252; empty for the machine directory.
    std::string Windows() const;
    bool operator==(const Place&) const = default;
};

// A stored place; none when the text is not one (a damaged journal): a letter that is no
// drive, an empty name, "." or "..", a name with a separator or a NUL.
std::optional<Place> ParsePlace(std::string_view text);

// The place of an absolute host path of a journal that recorded them (the first version):
// a path below the machine directory, named relative to it; none for any other path.
std::optional<Place> PlaceOfRecordedPath(const std::filesystem::path& machineDirectory, std::string_view host);

// The host path a place is shown as: the drive's root as the machine's link names it, or the
// machine directory, with the names below. For messages only: never acted on.
std::filesystem::path ShownHostPath(const std::filesystem::path& machineDirectory, const Place& place);

}  // namespace platform::journal
