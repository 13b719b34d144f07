// The name of a directory that a run made, taken away again once the run has emptied it. The
// run confines itself to beneath its machine, and the directory's own name is its parent's:
// a process forked before the confinement removes it when told to. That process takes no path
// from the run, and removes nothing but that directory, and only while it is empty.
#pragma once

#include <filesystem>

#include <sys/types.h>

namespace platform::host {

class EmptyDirectoryRemover {
public:
    // Forks the process that waits for the word; none when the fork fails.
    explicit EmptyDirectoryRemover(const std::filesystem::path& directory);
    // Lets the process end without removing anything.
    ~EmptyDirectoryRemover();
    EmptyDirectoryRemover(const EmptyDirectoryRemover&) = delete;
    EmptyDirectoryRemover& operator=(const EmptyDirectoryRemover&) = delete;

    // Has the directory removed and waits for that; false when it could not be.
    bool Remove();

private:
    bool Finish(bool remove);

    pid_t child_ = -1;
    int word_ = -1;  // the writing end of the pipe the process waits on
};

}  // namespace platform::host
