// The flag and result bits of VerFindFileA and VerInstallFileA, as the system defines them.
#pragma once

#include <cstdint>

namespace platform::version {

// VerFindFileA flags.
constexpr std::uint32_t VFFF_ISSHAREDFILE = 0x0001;

// VerFindFileA results.
constexpr std::uint32_t VFF_CURNEDEST = 0x0001;
// The results are single bits, so one return value can carry several of them: 0x0001 | 0x0002
// gives 0x0003. Test them with & and not with ==.
constexpr std::uint32_t VFF_FILEINUSE = 0x0002;
constexpr std::uint32_t VFF_BUFFTOOSMALL = 0x0004;

// VerInstallFileA flags.
constexpr std::uint32_t VIFF_FORCEINSTALL = 0x0001;
// This has the same number as VFF_FILEINUSE and VIF_MISMATCH. The sets overlap in value, so a
// number means something only together with the function and the direction, flag or result, it
// belongs to.
constexpr std::uint32_t VIFF_DONTDELETEOLD = 0x0002;

// VerInstallFileA results.
constexpr std::uint32_t VIF_TEMPFILE = 0x00000001;
constexpr std::uint32_t VIF_MISMATCH = 0x00000002;
constexpr std::uint32_t VIF_SRCOLD = 0x00000004;
constexpr std::uint32_t VIF_DIFFLANG = 0x00000008;
constexpr std::uint32_t VIF_DIFFCODEPG = 0x00000010;
constexpr std::uint32_t VIF_DIFFTYPE = 0x00000020;
constexpr std::uint32_t VIF_WRITEPROT = 0x00000040;
constexpr std::uint32_t VIF_FILEINUSE = 0x00000080;
constexpr std::uint32_t VIF_OUTOFSPACE = 0x00000100;
constexpr std::uint32_t VIF_ACCESSVIOLATION = 0x00000200;
constexpr std::uint32_t VIF_SHARINGVIOLATION = 0x00000400;
constexpr std::uint32_t VIF_CANNOTCREATE = 0x00000800;
constexpr std::uint32_t VIF_CANNOTDELETE = 0x00001000;
constexpr std::uint32_t VIF_CANNOTRENAME = 0x00002000;
constexpr std::uint32_t VIF_CANNOTDELETECUR = 0x00004000;
constexpr std::uint32_t VIF_OUTOFMEMORY = 0x00008000;
constexpr std::uint32_t VIF_CANNOTREADSRC = 0x00010000;
constexpr std::uint32_t VIF_CANNOTREADDST = 0x00020000;
// Not interchangeable with VFF_BUFFTOOSMALL: that one is 0x0004, which among these results is
// VIF_SRCOLD.
constexpr std::uint32_t VIF_BUFFTOOSMALL = 0x00040000;

}  // namespace platform::version
