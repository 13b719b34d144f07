// A copy-on-write view of a machine for a dry run: its drives as trees of hard links and its
// registry copied, in a temporary directory. Every write of the host layer replaces a file
// or gives a shared one a file of its own first, so the machine's files stay as they are.
#pragma once

#include "platform/journal/ChangePlan.h"

#include <filesystem>
#include <set>

namespace platform::journal {

class Overlay {
public:
    // Builds the view of the machine directory (which need not exist yet); the drives of
    // `remounted` are mounted afresh by the run and are left out. Throws JournalError.
    Overlay(const std::filesystem::path& machineDirectory, const std::set<char>& remounted);
    // Removes the view.
    ~Overlay();
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // The machine directory the run uses instead.
    const std::filesystem::path& Directory() const { return machine_; }
    // The view's drive roots as the machine's own, to show the plan in the machine's paths.
    const HostNames& RealNames() const { return names_; }

private:
    void AddDrive(const std::filesystem::path& link);

    std::filesystem::path root_;
    std::filesystem::path machine_;
    HostNames names_;
};

}  // namespace platform::journal
