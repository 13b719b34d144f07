// Windows error codes as the engine sees them, and the mapping from host errno values.
#pragma once

#include <cstdint>
#include <utility>

namespace platform::kernel {

using WinError = std::uint32_t;

// Result uses this value as its mark for "no error", so it must not be passed to Result::Failure.
constexpr WinError ERROR_SUCCESS = 0;
constexpr WinError ERROR_FILE_NOT_FOUND = 2;
constexpr WinError ERROR_PATH_NOT_FOUND = 3;
constexpr WinError ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr WinError ERROR_ACCESS_DENIED = 5;
constexpr WinError ERROR_INVALID_HANDLE = 6;
constexpr WinError ERROR_NOT_ENOUGH_MEMORY = 8;
// WinExec reports a bad program file with this code; ERROR_BAD_EXE_FORMAT is 193, and values above
// 31 mean success there.
constexpr WinError ERROR_BAD_FORMAT = 11;
constexpr WinError ERROR_INVALID_DRIVE = 15;
constexpr WinError ERROR_NOT_SAME_DEVICE = 17;
constexpr WinError ERROR_NO_MORE_FILES = 18;
constexpr WinError ERROR_WRITE_PROTECT = 19;
constexpr WinError ERROR_NOT_READY = 21;
constexpr WinError ERROR_CRC = 23;
constexpr WinError ERROR_NOT_DOS_DISK = 26;
constexpr WinError ERROR_SECTOR_NOT_FOUND = 27;
constexpr WinError ERROR_WRITE_FAULT = 29;
// Also what WinErrorFromErrno gives for errno values without a case of their own.
constexpr WinError ERROR_GEN_FAILURE = 31;
constexpr WinError ERROR_SHARING_VIOLATION = 32;
constexpr WinError ERROR_HANDLE_EOF = 38;
constexpr WinError ERROR_NOT_SUPPORTED = 50;
constexpr WinError ERROR_BAD_NETPATH = 53;
constexpr WinError ERROR_FILE_EXISTS = 80;
constexpr WinError ERROR_INVALID_PARAMETER = 87;
constexpr WinError ERROR_DISK_FULL = 112;
constexpr WinError ERROR_INSUFFICIENT_BUFFER = 122;
constexpr WinError ERROR_INVALID_NAME = 123;
constexpr WinError ERROR_DIR_NOT_ROOT = 144;
constexpr WinError ERROR_DIR_NOT_EMPTY = 145;
constexpr WinError ERROR_ALREADY_EXISTS = 183;
constexpr WinError ERROR_BAD_EXE_FORMAT = 193;
constexpr WinError ERROR_FILENAME_EXCED_RANGE = 206;
constexpr WinError ERROR_MORE_DATA = 234;
// The same number as STILL_ACTIVE in Process.h, which is an exit code and not an error; only the
// context tells them apart.
constexpr WinError ERROR_NO_MORE_ITEMS = 259;
constexpr WinError ERROR_DIRECTORY = 267;
constexpr WinError ERROR_FILE_CORRUPT = 1392;

// The error a failed host call becomes, as the system would have reported it.
[[nodiscard]] WinError WinErrorFromErrno(int error);

// A value or the Windows error that prevented it.
template <typename T>
class [[nodiscard]] Result {
public:
    // Deliberately not explicit: a function can return a plain value, as FindProgram does with its
    // string, and error_ keeps its default of ERROR_SUCCESS.
    Result(T value) : value_(std::move(value)) {}
    // A named function keeps errors apart from values, which matters when T is itself an integer
    // type that a WinError would convert to.
    static Result Failure(WinError error) { return Result(error, 0); }

    bool Ok() const { return error_ == ERROR_SUCCESS; }
    // Explicit, so a Result works in a condition but does not slip into arithmetic or an integer
    // argument as 0 or 1.
    explicit operator bool() const { return Ok(); }
    [[nodiscard]] WinError Error() const { return error_; }
    // None of the accessors checks for failure: after one they give the value-initialized T, not
    // an exception, so test the Result first.
    T& Value() { return value_; }
    const T& Value() const { return value_; }
    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

private:
    // The unnamed int only sets this constructor apart from the one that takes a value; without it
    // the two would clash for Result<WinError>. T needs a default constructor, because value_
    // exists even on failure.
    Result(WinError error, int) : value_(), error_(error) {}
    T value_;
    WinError error_ = ERROR_SUCCESS;
};

}  // namespace platform::kernel
