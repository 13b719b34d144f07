/*
 * Finds directory entries and filters them by attributes, either by listing a directory with a
 * pattern or by looking up one known name. Both ways share AcceptedByMask, so they agree on what
 * counts as found. A listing starts with FindFirst and goes on with FindNext until an error comes
 * back; the name and attributes read in between describe the latest entry.
 */
#include "engine/FileFinder.h"

#include "engine/Path.h"
#include "platform/kernel/FileSystem.h"

namespace engine {

namespace kernel = platform::kernel;

namespace {

// Plain files always; hidden, system and directory entries when the mask names one of
// their attributes.
bool AcceptedByMask(std::uint32_t attributes, std::uint32_t attributeMask) {
    constexpr std::uint32_t kSpecial =
        kernel::FILE_ATTRIBUTE_HIDDEN | kernel::FILE_ATTRIBUTE_SYSTEM | kernel::FILE_ATTRIBUTE_DIRECTORY;
    const std::uint32_t special = attributes & kSpecial;
    // One shared bit is enough: a hidden directory passes a mask that names directories alone.
    // Read-only and other attributes play no part.
    return special == 0 || (special & attributeMask) != 0;
}

}  // namespace

bool FileFinder::Accepted() const { return AcceptedByMask(data_.attributes, attributeMask_); }

kernel::Result<kernel::ResolvedPath> FileFinder::ResolveOne(const std::string& path, std::uint32_t attributeMask,
                                                            kernel::DirectoryHandles* directories) {
    auto resolved = directories != nullptr ? directories->Resolve(path) : kernel::ResolvePath(path);
    // An entry that the mask leaves out is reported just like one that does not exist; other
    // resolution errors are passed on unchanged.
    if (resolved && (!resolved->Exists() || !AcceptedByMask(kernel::AttributesOf(*resolved), attributeMask)))
        return kernel::Result<kernel::ResolvedPath>::Failure(kernel::ERROR_FILE_NOT_FOUND);
    return resolved;
}

kernel::Result<std::uint32_t> FileFinder::FindOne(const std::string& path, std::uint32_t attributeMask) {
    auto resolved = ResolveOne(path, attributeMask);
    if (!resolved) return kernel::Result<std::uint32_t>::Failure(resolved.Error());
    return kernel::AttributesOf(*resolved);
}

std::uint32_t FileFinder::FindFirst() {
    // Ends an earlier search, so FindFirst can be called again to start over.
    handle_.Close();
    Path search(directory_);
    search.AppendComponent(pattern_);
    if (const kernel::WinError error = handle_.FindFirst(search.Text(), data_); error != 0) return error;
    // The system's first match may be one the mask rejects; FindNext then goes on to the first
    // accepted one.
    return Accepted() ? 0 : FindNext();
}

std::uint32_t FileFinder::FindNext() {
    for (;;) {
        if (const kernel::WinError error = handle_.FindNext(data_); error != 0) return error;
        if (Accepted()) return 0;
    }
}

}  // namespace engine
