// The bunch archive reader: BunchRec with OpenBunch, CloseBunch, BunchSeek,
// BunchRead, NextMember and ReadMember, reading through one cluster-aligned buffer.
#pragma once

#include "install/bunch/ArchiveFile.h"
#include "install/bunch/Lzw.h"
#include "install/bunch/MemberHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace install::bunch {

// The cluster size used when the drive's cannot be had or cannot align the buffer.
constexpr int DefaultClusterSize = 4096;

// Why NextMember returned none. The engine ends the archive silently at a damaged
// header; the reason lets a tool tell a whole archive from a damaged one.
enum class BunchEnding {
    None,             // not at the end
    EndOfArchive,     // no byte after the last member: the archive is whole
    TruncatedHeader,  // the file ends inside a header or a name
    TruncatedData,    // the last member's data length runs past the end of the file
    BadMagic,
    BadVersion,
    BadMethod,         // a storage method other than 0 and 1
    BadNameLength,     // a name length of 0 or above 128
    UnterminatedName,  // no zero byte within the name length
    NoMemory,          // the LZW stream could not be opened
    ReadError,         // the file could not be read
};

const char* BunchEndingText(BunchEnding ending);

struct BunchRec {
    std::unique_ptr<LzwStream> lzw;
    std::unique_ptr<ArchiveFile> file;
    bool memberCurrent = false;
    std::uint32_t alignMask = 0;
    std::uint64_t archiveSize = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::uint64_t bufferOffset = 0;
    std::size_t pos = 0;
    std::size_t valid = 0;
    MemberHeader header;
    std::uint32_t remaining = 0;
    char name[MaxNameLength + 1] = {};

    // This system's additions.
    std::uint64_t memberOffset = 0;  // file offset of the current (or last) member's header
    BunchEnding ending = BunchEnding::None;
    WinError readError = 0;
    // Called when the file cannot be read; the reader then behaves as at the end of
    // the file. The engine makes this fatal; tools report it.
    std::function<void(WinError)> onReadError;
    // The decoder of the last compressed member, kept for the next one: allocating
    // its 220 KB of tables for each member made walking thousands of members slow.
    std::unique_ptr<LzwStream> spareLzw;

    ~BunchRec();
};

// The reader's core, independent of how the file was opened: takes an opened file
// and the cluster size of its drive. A cluster size that is not a power of two below
// 65536 falls back to 4096, as does a buffer that cannot be had. None when the size
// of the file cannot be had.
std::unique_ptr<BunchRec> OpenBunch(std::unique_ptr<ArchiveFile> file, int clusterSize);
void CloseBunch(std::unique_ptr<BunchRec> record);

// origin 0 from the start, 1 from the current position, 2 from the end; returns the
// new position (-1 for a position before the start, which leaves the record as it was).
std::int64_t BunchSeek(BunchRec& record, std::int64_t offset, int origin);
std::size_t BunchRead(BunchRec& record, void* destination, std::size_t n);
// The next member's name, valid until the next call; none at the end of the archive
// or at a damaged header (record.ending says which).
const char* NextMember(BunchRec& record);
// Bytes of the current member's content; 0 when it is exhausted or none is current.
std::size_t ReadMember(BunchRec& record, void* destination, std::size_t n);
// The read function that NextMember gives lzwOpen: the current member's data, never more.
std::size_t MemberInput(void* buffer, std::size_t size, std::size_t count, void* record);

// The file offset of the next byte BunchRead delivers.
inline std::uint64_t BunchPosition(const BunchRec& record) { return record.bufferOffset + record.pos; }

}  // namespace install::bunch
