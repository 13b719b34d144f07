#include "install/DestinationFile.h"

#include "engine/Diagnostics.h"
#include "engine/Path.h"
#include "platform/kernel/FileSystem.h"
#include "platform/kernel/PathResolution.h"
#include "platform/profile/ProfileFunctions.h"

namespace install {

namespace kernel = platform::kernel;

namespace {

// Tried names beyond "<base>.tmp" when that one is taken.
constexpr int kMaxTemporaryNames = 100;

bool NameIsFree(const std::string& path) {
    auto resolved = kernel::ResolvePath(path);
    return resolved && !resolved->Exists();
}

// "<base>.tmp" beside the destination when that name is free, else "<base>~2.tmp" and so
// on: two busy targets with one base name (foo.dll, foo.exe) must not share a temporary
// file, and an unrelated foo.tmp must not be overwritten.
std::string FreeTemporaryName(const std::string& path) {
    const std::string base = engine::Path(path).SelectParts("d:\\p\\n");
    for (int n = 1; n <= kMaxTemporaryNames; ++n) {
        std::string candidate = base;
        if (n > 1) candidate.append("~").append(std::to_string(n));
        candidate += ".tmp";
        if (NameIsFree(candidate)) return candidate;
    }
    return base + ".tmp";
}

// The destination as the [Rename] line names it. The restart splits the line at its first
// "=", so a name holding one ("x=y.dll") is written in its 8.3 form, which never holds one,
// as the system wrote WININIT.INI; empty when there is no such form.
std::string RenameKey(const std::string& path) {
    if (path.find('=') == std::string::npos) return path;
    auto shortPath = kernel::GetShortPathName(path);
    if (!shortPath || shortPath->find('=') != std::string::npos) return std::string();
    return *shortPath;
}

}  // namespace

DestinationFile::DestinationFile(kernel::FileReplacement replacement, std::string destination, std::string temporary,
                                 std::optional<kernel::ResolvedPath> temporaryPlace)
    : replacement_(std::move(replacement)),
      destination_(std::move(destination)),
      temporary_(std::move(temporary)),
      temporaryPlace_(std::move(temporaryPlace)) {}

kernel::WinError DestinationFile::Commit() {
    const kernel::WinError error = replacement_.Commit();
    if (error != kernel::ERROR_SUCCESS || temporary_.empty()) return error;
    if (!platform::profile::WritePrivateProfileStringA("Rename", destination_.c_str(), temporary_.c_str(),
                                                       "WININIT.INI")) {
        // Nothing would ever move the new content in place: it goes rather than lie there,
        // looked at again in the directory where it was made.
        if (temporaryPlace_) {
            auto made = kernel::ResolveIn(kernel::DirectoryOf(*temporaryPlace_), temporaryPlace_->parts);
            if (made) (void)kernel::DeleteFile(*made);  // the write fault is what the run reports
        }
        return kernel::ERROR_WRITE_FAULT;
    }
    return kernel::ERROR_SUCCESS;
}

std::unique_ptr<DestinationFile> OpenDestFile(const std::string& path) {
    auto resolved = kernel::ResolvePath(path);
    if (!resolved) return nullptr;
    return OpenDestFile(*resolved, path);
}

std::unique_ptr<DestinationFile> OpenDestFile(const kernel::ResolvedPath& resolved, const std::string& path) {
    auto replacement = kernel::FileReplacement::Begin(resolved);
    if (replacement) return std::make_unique<DestinationFile>(std::move(*replacement), path, std::string());
    if (replacement.Error() != kernel::ERROR_SHARING_VIOLATION) return nullptr;

    const std::string temporary = FreeTemporaryName(path);
    const std::string key = RenameKey(path);
    auto temporaryPlace = kernel::ResolvePath(temporary);
    auto diverted = temporaryPlace && !temporaryPlace->Exists() && !key.empty()
                        ? kernel::FileReplacement::Begin(*temporaryPlace)
                        : kernel::Result<kernel::FileReplacement>::Failure(kernel::ERROR_FILE_EXISTS);
    if (!diverted) {
        engine::LogPrint("OpenDestFile(%s) temp: %s failed\n", {path, temporary});
        return nullptr;
    }
    engine::LogPrint("OpenDestFile(%s) temp: %s\n", {path, temporary});
    return std::make_unique<DestinationFile>(std::move(*diverted), key, temporary, std::move(*temporaryPlace));
}

}  // namespace install
