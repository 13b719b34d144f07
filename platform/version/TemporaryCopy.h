// The new file's temporary copy in the destination directory (VERxxxx.TMP), which
// VerInstallFileA renames into place or hands to its caller.
#pragma once

#include <cstdint>
#include <string>

namespace platform::version {

class TemporaryCopy {
public:
    TemporaryCopy() = default;
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    // Removes the copy unless it was released, so that no failure leaves it behind.
    ~TemporaryCopy();

    // Copies the source into a new file of the directory with a name no file there has,
    // keeping the source's last-write time, flushed to the disk. 0 on success, else the
    // VerInstallFileA bits: VIF_CANNOTREADSRC when the source cannot be opened or read
    // whole (it ended short of its size at the start, or a signal ended the run meanwhile),
    // VIF_CANNOTCREATE when the copy cannot be created or written, with the cause
    // (VIF_OUTOFSPACE, VIF_ACCESSVIOLATION, ...).
    std::uint32_t Create(const std::string& sourcePath, const std::string& directory);

    // The copy's Windows path in the directory given to Create.
    const std::string& Path() const { return path_; }
    // The copy is no longer this object's to remove: it was renamed or handed over.
    void Release() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace platform::version
