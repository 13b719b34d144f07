// The machine's environment: the defaults of each flavour over the host's variables, case,
// replacement and removal, and what host programs get.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/Environment.h"

#include <algorithm>

namespace platform::kernel::test {
namespace {

using EnvironmentTest = MachineFixture;

// The whole list is compared, order included: sorted without regard to case. Later tests build on
// its seven entries, with PATH at index 1 and TEMP at index 3.
TEST_F(EnvironmentTest, Windows95Defaults) {
    EXPECT_EQ(GetEnvironmentStrings(),
              (std::vector<std::string>{"COMSPEC=C:\\WINDOWS\\COMMAND.COM", "PATH=C:\\WINDOWS;C:\\WINDOWS\\COMMAND",
                                        "PROMPT=$p$g", "TEMP=C:\\WINDOWS\\TEMP", "TMP=C:\\WINDOWS\\TEMP",
                                        "winbootdir=C:\\WINDOWS", "windir=C:\\WINDOWS"}));
}

TEST_F(EnvironmentTest, Nt4Defaults) {
    // The options take effect when the machine is opened, so they have to be set before Reopen.
    options_.windows = WindowsFlavor::NT4;
    Reopen();
    EXPECT_EQ(GetEnvironmentVariable("comspec"), "C:\\WINDOWS\\system32\\cmd.exe");
    EXPECT_EQ(GetEnvironmentVariable("OS"), "Windows_NT");
    EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\WINDOWS\\system32;C:\\WINDOWS");
    EXPECT_EQ(GetEnvironmentVariable("SystemRoot"), "C:\\WINDOWS");
    EXPECT_EQ(GetEnvironmentVariable("TEMP"), "C:\\WINDOWS\\TEMP");
    // PROMPT belongs to the Windows 95 defaults alone, so its absence shows that the two sets are
    // not mixed.
    EXPECT_EQ(GetEnvironmentVariable("PROMPT"), std::nullopt);
}

TEST_F(EnvironmentTest, HostVariablesPassThroughUnderTheWindowsValues) {
    options_.hostEnvironment = {"HOME=/home/user", "Path=/usr/bin:/bin", "temp=/tmp", "LANG=de_DE.UTF-8", "=bad",
                                "NOVALUE"};
    Reopen();
    const std::vector<std::string> strings = GetEnvironmentStrings();
    // Seven defaults plus HOME and LANG make nine. "Path" and "temp" match defaults without regard
    // to case and lose to them, "=bad" has no name, and "NOVALUE" has no equals sign.
    ASSERT_EQ(strings.size(), 9u);
    EXPECT_EQ(strings[1], "PATH=C:\\WINDOWS;C:\\WINDOWS\\COMMAND");
    EXPECT_EQ(strings[3], "TEMP=C:\\WINDOWS\\TEMP");
    // Host variables follow the defaults, in the order in which the host gave them.
    EXPECT_EQ(strings[7], "HOME=/home/user");
    EXPECT_EQ(strings[8], "LANG=de_DE.UTF-8");
}

TEST_F(EnvironmentTest, HostProgramsKeepTheHostsPathAndTemporaryDirectory) {
    options_.hostEnvironment = {"HOME=/home/user", "PATH=/usr/bin:/bin", "TMP=/var/tmp"};
    Reopen();
    // Set after the start, this variable shows that host programs get the machine's present
    // environment and not just what it began with.
    SetEnvironmentVariable("EXPORTED", std::string("1"));
    const std::vector<std::string> child = HostProgramEnvironment();
    auto has = [&](const std::string& entry) { return std::find(child.begin(), child.end(), entry) != child.end(); };
    EXPECT_TRUE(has("PATH=/usr/bin:/bin"));
    EXPECT_TRUE(has("TMP=/var/tmp"));
    // The machine's own PATH is not lost: it goes along as WINEPATH, while PATH keeps the host's
    // directories.
    EXPECT_TRUE(has("WINEPATH=C:\\WINDOWS;C:\\WINDOWS\\COMMAND"));
    EXPECT_TRUE(has("windir=C:\\WINDOWS"));
    EXPECT_TRUE(has("HOME=/home/user"));
    EXPECT_TRUE(has("EXPORTED=1"));
    // The host has no TEMP: a Windows directory would mean nothing to a host program.
    EXPECT_EQ(std::count_if(child.begin(), child.end(), [](const std::string& e) { return e.starts_with("TEMP="); }),
              0);
    // Exactly one PATH may be passed on, since with two entries it would be up to the host program
    // which one counts.
    EXPECT_EQ(std::count_if(child.begin(), child.end(), [](const std::string& e) { return e.starts_with("PATH="); }),
              1);
}

TEST_F(EnvironmentTest, SetReplacesInPlaceAndEmptyRemoves) {
    SetEnvironmentVariable("Path", std::string("C:\\APPS"));
    auto strings = GetEnvironmentStrings();
    ASSERT_GE(strings.size(), 2u);
    // A replaced variable keeps its place in the list but takes the new spelling of its name, and
    // other spellings still find it.
    EXPECT_EQ(strings[1], "Path=C:\\APPS");
    EXPECT_EQ(GetEnvironmentVariable("PATH"), "C:\\APPS");

    SetEnvironmentVariable("NEWVAR", std::string("1"));
    EXPECT_EQ(GetEnvironmentStrings().back(), "NEWVAR=1");
    // An empty value removes the variable just as nullopt does below, and the name is matched
    // without regard to case here too.
    SetEnvironmentVariable("newvar", std::string(""));
    EXPECT_EQ(GetEnvironmentVariable("NEWVAR"), std::nullopt);
    SetEnvironmentVariable("prompt", std::nullopt);
    EXPECT_EQ(GetEnvironmentVariable("PROMPT"), std::nullopt);
    // NEWVAR came and went and PROMPT is gone, so six of the seven defaults remain.
    EXPECT_EQ(GetEnvironmentStrings().size(), 6u);
    // A name that is the prefix of another does not find it.
    EXPECT_EQ(GetEnvironmentVariable("TE"), std::nullopt);
}

}  // namespace
}  // namespace platform::kernel::test
