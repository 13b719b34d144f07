// The Landlock system calls: the kernel's ABI version, rulesets of paths and TCP ports, and
// the restriction of the calling thread and everything it starts afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace platform::confine {

// Access rights as the kernel numbers them; a right of a later ABI than the kernel's is left
// out of the ruleset (the kernel would refuse it).
namespace fs_access {
constexpr std::uint64_t Execute = 1ULL << 0;
constexpr std::uint64_t WriteFile = 1ULL << 1;
constexpr std::uint64_t ReadFile = 1ULL << 2;
constexpr std::uint64_t ReadDir = 1ULL << 3;
constexpr std::uint64_t RemoveDir = 1ULL << 4;
constexpr std::uint64_t RemoveFile = 1ULL << 5;
constexpr std::uint64_t MakeChar = 1ULL << 6;
constexpr std::uint64_t MakeDir = 1ULL << 7;
constexpr std::uint64_t MakeReg = 1ULL << 8;
constexpr std::uint64_t MakeSock = 1ULL << 9;
constexpr std::uint64_t MakeFifo = 1ULL << 10;
constexpr std::uint64_t MakeBlock = 1ULL << 11;
constexpr std::uint64_t MakeSym = 1ULL << 12;
constexpr std::uint64_t Refer = 1ULL << 13;     // ABI 2
constexpr std::uint64_t Truncate = 1ULL << 14;  // ABI 3
constexpr std::uint64_t IoctlDev = 1ULL << 15;  // ABI 5
// What a rule on a file (not a directory) may grant.
constexpr std::uint64_t OnFiles = Execute | WriteFile | ReadFile | Truncate | IoctlDev;
}  // namespace fs_access

namespace net_access {
constexpr std::uint64_t BindTcp = 1ULL << 0;     // ABI 4
constexpr std::uint64_t ConnectTcp = 1ULL << 1;  // ABI 4
}  // namespace net_access

namespace scope {
constexpr std::uint64_t AbstractUnixSocket = 1ULL << 0;  // ABI 6
constexpr std::uint64_t Signal = 1ULL << 1;              // ABI 6
}  // namespace scope

// The Landlock ABI the running kernel offers; 0 where it has none (too old, or turned off).
int LandlockAbi();

// The file-system rights the kernel of that ABI knows.
std::uint64_t FsAccessOfAbi(int abi);

// One ruleset being built; the descriptor is closed with it.
class Ruleset {
public:
    // Throws std::system_error when the kernel refuses the ruleset.
    Ruleset(int abi, std::uint64_t handledFs, std::uint64_t handledNet, std::uint64_t scoped);
    ~Ruleset();
    Ruleset(const Ruleset&) = delete;
    Ruleset& operator=(const Ruleset&) = delete;

    // Grants `access` beneath an open O_PATH descriptor (a directory, or one file). False with
    // errno set when the kernel refuses.
    bool AllowBeneath(int fd, std::uint64_t access);
    bool AllowPort(std::uint64_t port, std::uint64_t access);
    // Sets no_new_privs and restricts the calling thread; false with errno set on failure.
    bool RestrictSelf();

private:
    int fd_ = -1;
};

}  // namespace platform::confine
