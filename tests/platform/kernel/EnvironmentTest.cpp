// The machine's environment: the defaults of each flavour, case, replacement and removal.
#include "MachineFixture.h"

#include "platform/kernel/Environment.h"

#include <cstdlib>

namespace platform::kernel::test {
namespace {

using EnvironmentTest = MachineFixture;

TEST_F(EnvironmentTest, Windows95Defaults) {
    EXPECT_EQ(GetEnvironmentStrings(),
              (std::vector<std::string>{"COMSPEC=C:\\WINDOWS\\COMMAND.COM", "PATH=C:\\WINDOWS;C:\\WINDOWS\\COMMAND",
                                        "PROMPT=$p$g", "TEMP=C:\\WINDOWS\\TEMP", "TMP=C:\\WINDOWS\\TEMP",
                                        "winbootdir=C:\\WINDOWS", "windir=C:\\WINDOWS"}));
}

TEST_F(EnvironmentTest, Nt4Defaults) {
    options_.windows = WindowsFlavor::NT4;
    Reopen();
    EXPECT_EQ(GetEnvironmentVariable("comspec"), "C:\\WINDOWS\\system32\\cmd.exe");
    EXPECT_EQ(GetEnvironmentVariable("OS"), "Windows_NT");
    EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\WINDOWS\\system32;C:\\WINDOWS");
    EXPECT_EQ(GetEnvironmentVariable("SystemRoot"), "C:\\WINDOWS");
    EXPECT_EQ(GetEnvironmentVariable("TEMP"), "C:\\WINDOWS\\TEMP");
    EXPECT_EQ(GetEnvironmentVariable("PROMPT"), std::nullopt);
}

TEST_F(EnvironmentTest, HostVariablesDoNotLeak) {
    ::setenv("KERNEL_TEST_TOKEN", "secret", 1);
    Reopen();
    EXPECT_EQ(GetEnvironmentVariable("KERNEL_TEST_TOKEN"), std::nullopt);
    EXPECT_EQ(GetEnvironmentVariable("HOME"), std::nullopt);
    ::unsetenv("KERNEL_TEST_TOKEN");
}

TEST_F(EnvironmentTest, SetReplacesInPlaceAndEmptyRemoves) {
    SetEnvironmentVariable("Path", std::string("C:\\APPS"));
    auto strings = GetEnvironmentStrings();
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[1], "Path=C:\\APPS");
    EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\APPS");

    SetEnvironmentVariable("NEWVAR", std::string("1"));
    EXPECT_EQ(GetEnvironmentStrings().back(), "NEWVAR=1");
    SetEnvironmentVariable("newvar", std::string(""));
    EXPECT_EQ(GetEnvironmentVariable("NEWVAR"), std::nullopt);
    SetEnvironmentVariable("prompt", std::nullopt);
    EXPECT_EQ(GetEnvironmentVariable("PROMPT"), std::nullopt);
    EXPECT_EQ(GetEnvironmentStrings().size(), 6u);
    // A name that is the prefix of another does not find it.
    EXPECT_EQ(GetEnvironmentVariable("TE"), std::nullopt);
}

}  // namespace
}  // namespace platform::kernel::test
