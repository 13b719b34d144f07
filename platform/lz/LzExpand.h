// The LZ expansion functions of the system (LZOpenFileA, LZCopy, LZClose) on Windows paths of the machine.
#pragma once

#include <cstdint>
#include <string>

namespace platform::lz {

// OpenFile's record of the file it opened; LZOpenFileA fills it.
struct OFSTRUCT {
    std::uint8_t cBytes = 0;      // sizeof(OFSTRUCT)
    std::uint8_t fFixedDisk = 0;  // 1 on C:, the machine's own disk; 0 on mounted media
    std::uint16_t nErrCode = 0;   // the Windows error of a failed open, else 0
    std::uint16_t Reserved1 = 0;
    std::uint16_t Reserved2 = 0;
    char szPathName[128] = {};  // the full Windows path, cut to 127 characters
};
static_assert(sizeof(OFSTRUCT) == 136, "the system's layout");

constexpr std::uint16_t OF_READ = 0x0000;
constexpr std::uint16_t OF_WRITE = 0x0001;
constexpr std::uint16_t OF_READWRITE = 0x0002;
constexpr std::uint16_t OF_CREATE = 0x1000;

constexpr int HFILE_ERROR = -1;

constexpr std::int32_t LZERROR_BADINHANDLE = -1;
constexpr std::int32_t LZERROR_BADOUTHANDLE = -2;
constexpr std::int32_t LZERROR_READ = -3;
constexpr std::int32_t LZERROR_WRITE = -4;
constexpr std::int32_t LZERROR_GLOBALLOC = -5;
constexpr std::int32_t LZERROR_GLOBLOCK = -6;
constexpr std::int32_t LZERROR_BADVALUE = -7;
constexpr std::int32_t LZERROR_UNKNOWNALG = -8;

// Opens a file for LZCopy and returns a handle (0 or greater).
// OF_READ (share flags ignored): a source; a missing file is looked for under its
// compressed name as well (last character of the extension "_", as the system does).
// OF_CREATE (with any access and share flags): a destination, judged as CreateFileA with
// GENERIC_WRITE and CREATE_ALWAYS would judge it (read-only or a directory
// ERROR_ACCESS_DENIED, in use ERROR_SHARING_VIOLATION, missing directory
// ERROR_PATH_NOT_FOUND), but not touched: the new content goes to a hidden temporary file
// beside it, which LZClose puts in its place only after a successful LZCopy.
// Failure: HFILE_ERROR with the Windows error in of->nErrCode; LZERROR_GLOBALLOC when
// too many files are open. Other styles fail with ERROR_INVALID_PARAMETER.
int LZOpenFileA(const std::string& windowsPath, OFSTRUCT* of, std::uint16_t style);

// Expands a source in the SZDD format ("SZDD" 88 F0 27 33, algorithm 'A') into the
// destination, or copies any other file unchanged; gives the destination the source's
// last-write time. Returns the bytes written, or a negative LZERROR_*: BADINHANDLE and
// BADOUTHANDLE for handles that are not an open source or destination, READ for a read
// error or a damaged SZDD file (truncated, or not expanding to the length its header
// names), WRITE for a write error, UNKNOWNALG for another algorithm, BADVALUE for 2 GiB
// or more. After a failure the destination's temporary file is gone and the destination
// handle only closes (further copies into it give BADOUTHANDLE).
// Safe to call from a worker thread (LzCopyJob); a handle takes part in one copy at a time.
std::int32_t LZCopy(int source, int destination);

// Closes a handle. A destination reaches its place (renamed over the old file) when an
// LZCopy into it succeeded and none failed; otherwise its temporary file is deleted and
// the old file stays. Closing a handle that a running copy uses stops that copy.
void LZClose(int handle);

// Closes every open handle as LZClose does: for the shutdown path of the program, so that
// no temporary file of an unfinished copy stays behind.
void CloseLzFiles();

}  // namespace platform::lz
