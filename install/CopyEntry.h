// One file or archive on the copy list, and the entries of the Windows distribution disks.
#pragma once

#include <string>
#include <vector>

namespace install {

enum class CopyKind {
    PlainFile,        // copied byte for byte
    BunchArchive,     // its members unpacked into a directory
    WindowsDiskFile,  // expanded while copied
};

class CopyEntry {
public:
    explicit CopyEntry(CopyKind entryKind) : kind(entryKind) {}
    virtual ~CopyEntry() = default;

    // The title of the disk that holds the source, as the Source Disk dialog shows it:
    // the source's key in [disks] of the installation information profile.
    virtual std::string DiskName() const;

    CopyKind kind;
    // As the adding command gave it; a relative source is resolved when the run reaches it.
    std::string source;
    // A file, or a directory when it ends with "\" (for an archive, the members' directory).
    std::string destination;
    // The archive members to unpack; empty means all.
    std::vector<std::string> members;
};

class WindowsDiskEntry : public CopyEntry {
public:
    WindowsDiskEntry() : CopyEntry(CopyKind::WindowsDiskFile) {}

    std::string DiskName() const override { return diskDescription; }

    // The title found in setup.inf when the entry was added.
    std::string diskDescription;
};

}  // namespace install
