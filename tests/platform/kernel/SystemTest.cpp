// Version, directories, module name, debug output and error mode per Windows flavour.
#include "tests/support/MachineFixture.h"

#include "platform/kernel/System.h"

namespace platform::kernel::test {
namespace {

using SystemTest = MachineFixture;

TEST_F(SystemTest, Windows95) {
    // The low word holds the version with the major number in its low byte, so 0x0004 is 4.0. The
    // top bit is set on Windows 95 and clear on NT.
    EXPECT_EQ(GetVersion(), 0xC3B60004u);
    EXPECT_EQ(GetWindowsDirectory(), "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM");
    EXPECT_EQ(GetModuleFileName(), "D:\\SETUP.EXE");
}

TEST_F(SystemTest, WindowsNt4) {
    options_.windows = WindowsFlavor::NT4;
    options_.moduleFileName = "C:\\SETUP\\INSTALL.EXE";
    // The flavour and module name are taken over when the machine is opened again.
    Reopen();
    EXPECT_EQ(GetVersion(), 0x05650004u);
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0004u);
    EXPECT_EQ(GetSystemDirectory(), "C:\\WINDOWS\\SYSTEM32");
    EXPECT_EQ(GetModuleFileName(), "C:\\SETUP\\INSTALL.EXE");
}

TEST(SystemErrorModeTest, ReturnsThePreviousMode) {
    // Setting returns the mode it replaces, so the original is kept and put back by the last call,
    // which also checks that 0 had been stored.
    std::uint32_t original = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(0), SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(original), 0u);
}

TEST(SystemDebugOutputTest, WritesToStandardErrorUnchanged) {
    ::testing::internal::CaptureStderr();
    // The second line has no line end, to show that none is added.
    OutputDebugString("line one\nno newline");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "line one\nno newline");
}

}  // namespace
}  // namespace platform::kernel::test
