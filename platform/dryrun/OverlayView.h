// The machine directory seen through an overlay file system, in the process's own mount
// namespace: the machine is the lower layer, read-only and without access times; everything
// the run and its programs write lands in the upper layer, a directory of the view.
#pragma once

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace platform::dryrun {

class OverlayView {
public:
    // Mounts the overlay over the machine directory (an existing directory, canonical), with
    // its layers in `view`. Throws ViewError with the reason when the system refuses.
    OverlayView(const std::filesystem::path& view, const std::filesystem::path& machine, bool userNamespace);
    // Unmounts, so that the view's directory can be removed.
    ~OverlayView();
    OverlayView(const OverlayView&) = delete;
    OverlayView& operator=(const OverlayView&) = delete;

    const std::filesystem::path& Upper() const { return upper_; }
    // The machine as it was, held open from before the mount hid it.
    int Lower() const { return lower_; }
    // The machine's own file that an entry of the overlay shows (one not copied up yet), so
    // that a file held open outside the view is in use inside it too.
    bool Below(int directory, const std::string& name, struct stat& below) const;

private:
    void Mount(const std::filesystem::path& view, bool userNamespace);
    void Unmount();

    std::filesystem::path machine_;
    std::filesystem::path upper_;
    std::filesystem::path lowerMount_;
    bool lowerMounted_ = false;
    bool mounted_ = false;
    int lower_ = -1;
};

}  // namespace platform::dryrun
