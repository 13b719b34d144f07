// The temporary directory of one dry run's view, locked for as long as its run lives, so that
// a later dry run can tell the views of runs that were killed and remove them.
#pragma once

#include <filesystem>

namespace platform::dryrun {

class ViewDirectory {
public:
    // Removes the views of ended runs in `base`, then makes this run's. Throws ViewError.
    explicit ViewDirectory(const std::filesystem::path& base);
    // Removes the view (nothing below it may still be mounted).
    ~ViewDirectory();
    ViewDirectory(const ViewDirectory&) = delete;
    ViewDirectory& operator=(const ViewDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

// Where views go: $TMPDIR, else /tmp; beside the machine when that lies inside it.
std::filesystem::path ViewBase(const std::filesystem::path& machineDirectory);

// Removes the view of a run that could not remove it itself (a confined run may neither
// unmount nor remove the view from its parent): unmounts what is mounted beneath it in this
// mount namespace, then removes it.
void RemoveViewFromOutside(const std::filesystem::path& view);

// Removes a tree without following a link and without leaving its file system; directories
// that deny their owner are opened up first (an overlay's work directory is mode 0).
void RemoveTree(const std::filesystem::path& path);

}  // namespace platform::dryrun
