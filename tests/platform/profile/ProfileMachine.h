// The kernel tests' fresh machine, seen from its Windows directory.
#pragma once

#include "tests/support/MachineFixture.h"

#include <filesystem>
#include <string>

namespace platform::profile::test {

class ProfileMachine : public kernel::test::MachineFixture {
protected:
    // Host paths below the Windows directory.
    std::filesystem::path Windows(const std::string& relative) const { return C("windows/" + relative); }
};

}  // namespace platform::profile::test
