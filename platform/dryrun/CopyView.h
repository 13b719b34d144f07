// The view of a dry run where no overlay can be mounted: a copy of the machine directory,
// made without changing the machine (files read without updating their access times and
// copied, never linked) and bounded by it (its own file system only, no link followed, its
// journal left out). It costs a copy of the machine; programs cannot be kept in it.
#pragma once

#include <filesystem>

namespace platform::dryrun {

class CopyView {
public:
    // Copies the machine directory (an existing directory, canonical) into view/machine.
    // A signal that ends the run stops the copy early: the run ends before it looks.
    // Throws ViewError.
    CopyView(const std::filesystem::path& view, const std::filesystem::path& machine);

    const std::filesystem::path& Directory() const { return directory_; }

private:
    std::filesystem::path directory_;
};

}  // namespace platform::dryrun
