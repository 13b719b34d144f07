/*
 * Judges by its headers whether a file can be started as a 32-bit x86 program. Only a file with a
 * PE signature can be turned down; one whose headers cannot be read or lack it passes. Reads use
 * pread, so the descriptor's position stays as it was.
 */
#include "platform/kernel/ExecutableImage.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace platform::kernel {

namespace {

constexpr std::uint16_t kMachineI386 = 0x014C;
constexpr std::uint16_t kExecutableImage = 0x0002;
constexpr std::uint16_t kDll = 0x2000;
constexpr off_t kNewHeaderField = 0x3C;

bool ReadAt(int fd, void* buffer, std::size_t size, off_t offset) {
    ssize_t length;
    do {
        length = ::pread(fd, buffer, size, offset);
    } while (length < 0 && errno == EINTR);
    // A short read counts as failure, so a file under 64 bytes (0x3C + 4) has no new header.
    return length == static_cast<ssize_t>(size);
}

// Low byte first: 4C 01 gives 0x014C.
std::uint16_t Little16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

}  // namespace

WinError CheckExecutableImage(int fd) {
    unsigned char field[4];
    // Without a new header the file is a DOS program, which Windows 95 runs as one.
    if (!ReadAt(fd, field, sizeof field, kNewHeaderField)) return ERROR_SUCCESS;
    const std::uint32_t newHeader =
        field[0] | field[1] << 8 | field[2] << 16 | static_cast<std::uint32_t>(field[3]) << 24;
    // The PE signature and the file header: Machine at 4, Characteristics at 22.
    unsigned char header[24];
    if (!ReadAt(fd, header, sizeof header, static_cast<off_t>(newHeader))) return ERROR_SUCCESS;
    if (std::memcmp(header, "PE\0\0", 4) != 0) return ERROR_SUCCESS;
    const std::uint16_t machine = Little16(header + 4);
    const std::uint16_t characteristics = Little16(header + 22);
    // A DLL normally carries the executable flag as well, so it needs its own test.
    if (machine != kMachineI386 || (characteristics & kExecutableImage) == 0 || (characteristics & kDll) != 0)
        return ERROR_BAD_EXE_FORMAT;
    return ERROR_SUCCESS;
}

}  // namespace platform::kernel
