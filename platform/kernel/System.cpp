// Version, system directories, module name, debug output and error mode of the machine.
#include "platform/kernel/System.h"

#include "platform/kernel/Machine.h"

#include <atomic>
#include <cstdio>

namespace platform::kernel {

namespace {

// Without a current machine the answer is Windows 95, so the version and system directory can be
// asked for before one exists.
WindowsFlavor Flavor() { return Machine::HasCurrent() ? Machine::Current().Windows() : WindowsFlavor::Win95; }

// One value for the whole process; the atomic exchange in SetErrorMode hands each caller exactly
// the mode it replaced.
std::atomic<std::uint32_t> errorMode{0};

}  // namespace

std::uint32_t GetVersion() { return Flavor() == WindowsFlavor::NT4 ? 0x05650004u : 0xC3B60004u; }

std::string GetWindowsDirectory() { return "C:\\WINDOWS"; }

std::string GetSystemDirectory() {
    return Flavor() == WindowsFlavor::NT4 ? "C:\\WINDOWS\\SYSTEM32" : "C:\\WINDOWS\\SYSTEM";
}

std::string GetModuleFileName() {
    return Machine::HasCurrent() ? Machine::Current().ModuleFileName() : "D:\\SETUP.EXE";
}

void OutputDebugString(const std::string& text) {
    // Written by length, so percent signs and zero bytes in the text have no special effect.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::uint32_t SetErrorMode(std::uint32_t mode) { return errorMode.exchange(mode); }

}  // namespace platform::kernel
