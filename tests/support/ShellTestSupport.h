// Reading shell link files back in tests: fields at their published offsets, and what
// lnkinfo (Debian's liblnk-utils) shows of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace platform::shell::test {

std::uint32_t Read32(const std::string& bytes, std::size_t offset);
std::uint16_t Read16(const std::string& bytes, std::size_t offset);
// The show command and the link flags of a link's header.
std::uint32_t ShowCommandOf(const std::string& linkBytes);
std::uint32_t LinkFlagsOf(const std::string& linkBytes);

// lnkinfo's "name : value" lines of a link file. Fails the test when lnkinfo is missing
// or cannot read the file: the check must never be skipped.
std::map<std::string, std::string> LnkInfo(const std::filesystem::path& link);

}  // namespace platform::shell::test
