#include "platform/confine/Landlock.h"

#include <cerrno>
#include <system_error>

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::confine {

namespace {

// The kernel's structures, written out: the system's header may be older than the kernel
// and lack the network and scope fields. The kernel takes the size given and reads no further.
struct RulesetAttr {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

struct __attribute__((packed)) PathBeneathAttr {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
};

struct NetPortAttr {
    std::uint64_t allowedAccess;
    std::uint64_t port;
};

constexpr unsigned kRulePathBeneath = 1;
constexpr unsigned kRuleNetPort = 2;

long CreateRuleset(const RulesetAttr* attr, std::size_t size, std::uint32_t flags) {
    return ::syscall(__NR_landlock_create_ruleset, attr, size, flags);
}

}  // namespace

int LandlockAbi() {
    const long abi = CreateRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

std::uint64_t FsAccessOfAbi(int abi) {
    using namespace fs_access;
    if (abi < 1) return 0;
    std::uint64_t access = (MakeSym << 1) - 1;
    if (abi >= 2) access |= Refer;
    if (abi >= 3) access |= Truncate;
    if (abi >= 5) access |= IoctlDev;
    return access;
}

Ruleset::Ruleset(int abi, std::uint64_t handledFs, std::uint64_t handledNet, std::uint64_t scoped) {
    const RulesetAttr attr{handledFs, handledNet, scoped};
    // Each ABI reads the fields it knows: 4 added the network, 6 the scopes.
    const std::size_t size = abi >= 6 ? sizeof attr : abi >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
    const long fd = CreateRuleset(&attr, size, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "landlock_create_ruleset");
    fd_ = static_cast<int>(fd);
}

Ruleset::~Ruleset() { ::close(fd_); }

bool Ruleset::AllowBeneath(int fd, std::uint64_t access) {
    const PathBeneathAttr attr{access, fd};
    return ::syscall(__NR_landlock_add_rule, fd_, kRulePathBeneath, &attr, 0) == 0;
}

bool Ruleset::AllowPort(std::uint64_t port, std::uint64_t access) {
    const NetPortAttr attr{access, port};
    return ::syscall(__NR_landlock_add_rule, fd_, kRuleNetPort, &attr, 0) == 0;
}

bool Ruleset::RestrictSelf() {
    // Without it only a process with CAP_SYS_ADMIN may restrict itself; it also keeps a
    // set-user-ID program the run starts from gaining rights the run does not have.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return ::syscall(__NR_landlock_restrict_self, fd_, 0) == 0;
}

}  // namespace platform::confine
