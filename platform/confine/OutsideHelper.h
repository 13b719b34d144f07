// A helper process, started before a dry run is confined, that does for it the two things it
// cannot do itself: look into processes outside its confinement for the holders of a file
// below the view, which no lease sees (a file another program holds must still be in use),
// and finish the view's directory, whose removal needs its parent directory.
#pragma once

#include <functional>

namespace platform::confine {

class OutsideHelper {
public:
    // Forks the helper and points the kernel's scan for holders at it; `finish` is what the
    // helper does when Finish asks (nothing when empty). Without a helper (fork refused) the
    // scan stays in this process. The helper ends with this process.
    static void Start(std::function<void()> finish = {});
    // Has the helper do its finishing work and waits for it; nothing without a helper.
    static void Finish();
};

}  // namespace platform::confine
