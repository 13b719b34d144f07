// The C runtime's stream files (fopen and friends) on machine paths, with its text mode:
// CR LF becomes LF when reading and LF becomes CR LF when writing.
#pragma once

#include "platform/kernel/File.h"

#include <cstdio>
#include <optional>
#include <string>

namespace platform::kernel {

class CrtFile {
public:
    CrtFile();
    CrtFile(CrtFile&& other) noexcept;
    CrtFile& operator=(CrtFile&& other) noexcept;
    CrtFile(const CrtFile&) = delete;
    CrtFile& operator=(const CrtFile&) = delete;
    // Writes out what is still buffered, as fclose does.
    ~CrtFile();

    // fopen with the standard mode strings only: "r", "w" or "a", optionally "+",
    // then optionally "t" or "b" (the "+" may also follow the "t" or "b").
    // Anything else fails with ERROR_INVALID_PARAMETER.
    [[nodiscard]] static Result<CrtFile> Open(const std::string& windowsPath, const std::string& mode);
    static bool IsValidMode(const std::string& mode);

    bool IsOpen() const { return file_.IsOpen(); }
    // fgets: at most size - 1 characters, up to and including a line feed.
    // None at the end of the file or on a read error.
    std::optional<std::string> ReadLine(std::size_t size);
    // fputs/fwrite: false on a failed write. Writes are buffered; a failure of the
    // buffered part shows in a later Write or in Flush.
    bool Write(const std::string& text);
    // fflush, and the data on the disk (fsync), for writers that rename a finished file
    // into place. False when something could not be written.
    bool Flush();
    void Close();

    // _flushall: writes out the buffers of every open file, as before the machine ends.
    static void FlushAll();

private:
    // The next character as the program sees it (CR LF read as LF), or EOF.
    int GetChar();
    bool FillReadBuffer();
    // Drops read-ahead before a write, moving the file back to the logical position.
    bool DropReadBuffer();
    bool FlushWriteBuffer();

    File file_;
    bool textMode_ = true;
    bool append_ = false;
    bool canRead_ = false;
    bool canWrite_ = false;
    std::string readBuffer_;
    std::size_t readPosition_ = 0;
    bool endOfFile_ = false;
    std::string writeBuffer_;
    bool writeFailed_ = false;
};

}  // namespace platform::kernel
