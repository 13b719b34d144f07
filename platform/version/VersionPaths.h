// Windows path helpers of the version functions: a directory and a file name put
// together, and the questions VerFindFileA and VerInstallFileA ask about them.
#pragma once

#include <string>

namespace platform::version {

// The file name in the directory; an empty directory leaves the name relative to the
// current directory, as the system's file functions take it.
std::string JoinPath(const std::string& directory, const std::string& name);

// An existing file (not a directory) of the machine.
bool IsExistingFile(const std::string& windowsPath);

// An existing file that a host process holds open or mapped: what the system reports
// as in use.
bool IsFileInUse(const std::string& windowsPath);

// Whether two Windows directories are one: the same host directory when both exist
// (so that case, "..", drive letters and links do not matter), else the same path
// without regard to case.
bool SameDirectory(const std::string& a, const std::string& b);

}  // namespace platform::version
