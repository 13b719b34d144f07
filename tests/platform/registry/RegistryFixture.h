// A fresh machine in a temporary directory for each test, and short forms of the calls.
#pragma once

#include "platform/registry/Registry.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform::registry::testing {

// Keeps the order in which the registry and the machine under it open and close, and wraps the
// calls that tests repeat. The handles Create returns belong to the test, which closes them itself
// or leaves them to CloseRegistry.
class RegistryFixture : public kernel::test::MachineFixture {
protected:
    void TearDown() override {
        CloseRegistry();
        MachineFixture::TearDown();
    }

    // The flavor is an option read on opening, so it takes effect through Reopen. Keys already
    // stored stay.
    void OpenMachine(kernel::WindowsFlavor windows) {
        options_.windows = windows;
        Reopen();
    }

    std::filesystem::path MachineDir() const { return temporary_ / "machine"; }

    // A failure is recorded but does not stop the test; the handle is then whatever the call left,
    // 0 at first.
    static HKEY Create(HKEY root, const std::string& path) {
        HKEY key = 0;
        EXPECT_EQ(RegCreateKeyEx(root, path, "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &key, nullptr), 0u) << path;
        return key;
    }

    static WinError SetString(HKEY key, const std::string& name, const std::string& text) {
        // The size counts the final NUL: "x" is stored as 2 bytes.
        return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1));
    }

    // The value's bytes, or "<error N>".
    static std::string Read(HKEY key, const std::string& name, DWORD* type = nullptr) {
        // The first call passes no buffer and gets the size, the second fills a string of that
        // size. Text keeps its NUL, so "1" reads back as 2 bytes.
        DWORD size = 0;
        if (WinError error = RegQueryValueEx(key, name, type, nullptr, &size))
            return "<error " + std::to_string(error) + ">";
        std::string data(size, '\0');
        if (WinError error = RegQueryValueEx(key, name, type, reinterpret_cast<BYTE*>(data.data()), &size))
            return "<error " + std::to_string(error) + ">";
        return data;
    }
};

}  // namespace platform::registry::testing
