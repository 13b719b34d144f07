// The view of a dry run where no overlay can be mounted: a copy of the machine directory,
// made without changing the machine (files read without updating their access times and
// copied, never linked) and bounded by it (its own file system only, no link followed, its
// journal left out). It costs a copy of the machine, reading its symbolic links moves their
// access times (no call reads a link without), and programs cannot be kept in it.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

#include <sys/stat.h>

namespace platform::dryrun {

class CopyView {
public:
    // Copies the machine directory (an existing directory, canonical) into view/machine.
    // A signal that ends the run stops the copy early, as the run ends at once. Throws ViewError.
    CopyView(const std::filesystem::path& view, const std::filesystem::path& machine);

    const std::filesystem::path& Directory() const { return directory_; }
    // Whether the copy holds the whole machine (a signal did not stop it).
    bool Complete() const { return complete_; }
    // The machine's own file that an entry of the copy stands for (one the run has not
    // replaced yet), so that a file held open outside the view is in use inside it too.
    bool Below(int directory, const std::string& name, struct stat& below) const;

private:
    std::filesystem::path machine_;
    std::filesystem::path directory_;
    // The inodes of the copies as made.
    std::unordered_set<ino_t> copies_;
    bool complete_ = false;
};

}  // namespace platform::dryrun
