// The kernel tests' fresh machine, with helpers that put versioned images on it.
#pragma once

#include "tests/support/MachineFixture.h"
#include "tools/peimage/ImageBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace platform::version::test {

class VersionMachine : public kernel::test::MachineFixture {
protected:
    void SetUp() override;

    // A PE32 DLL with the given file version (and the rest of fields), written to a host path.
    static std::string VersionedImage(std::uint32_t ms, std::uint32_t ls, tools::peimage::VersionFields fields = {});
    static void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
    // The names of the temporary copies (VER*.TMP) in a host directory.
    static std::vector<std::string> TemporaryNames(const std::filesystem::path& directory);
};

}  // namespace platform::version::test
