// The view of a dry run where no overlay can be mounted: a copy of the machine directory,
// made without changing the machine (files read without updating their access times and
// copied, never linked) and bounded by it (its own file system only, no link followed, its
// journal left out). It costs a copy of the machine, reading its symbolic links moves their
// access times (no call reads a link without), and programs cannot be kept in it.
#pragma once

#include <filesystem>

namespace platform::dryrun {

class CopyView {
public:
    // Copies the machine directory (an existing directory, canonical) into view/machine.
    // A signal that ends the run stops the copy early, as the run ends at once. Throws ViewError.
    CopyView(const std::filesystem::path& view, const std::filesystem::path& machine);

    const std::filesystem::path& Directory() const { return directory_; }
    // Whether the copy holds the whole machine (a signal did not stop it).
    bool Complete() const { return complete_; }

private:
    std::filesystem::path directory_;
    bool complete_ = false;
};

}  // namespace platform::dryrun
