// The WIN.INI and SYSTEM.INI of a new machine.
#include "platform/profile/WindowsProfiles.h"

#include "platform/profile/ProfileFunctions.h"

#include "tests/platform/profile/ProfileMachine.h"

namespace platform::profile::test {
namespace {

class WindowsProfilesTest : public ProfileMachine {
protected:
    // Splits the list of names that a null section and key return. Each step skips a name and its
    // NUL, and the count leaves out the final NUL, so the loop ends after the last name: for
    // "a\0bc\0" it stands at 0, 2 and then 5, the length. A list that does not fit in 4096 bytes
    // would come back cut short.
    static std::vector<std::string> Sections(const char* file) {
        std::string buffer(4096, '\0');
        const std::uint32_t length = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 4096, file);
        std::vector<std::string> names;
        for (std::size_t position = 0; position < length;) {
            names.emplace_back(buffer.c_str() + position);
            position += names.back().size() + 1;
        }
        return names;
    }
};

TEST_F(WindowsProfilesTest, NewMachineHasTheSectionsScriptsEdit) {
    CreateWindowsProfiles();
    const auto win = Sections("win.ini");
    const auto system = Sections("system.ini");
    // The comparison is exact, so the sections must also be spelled in this case.
    for (const char* name : {"windows", "Desktop", "intl", "ports", "fonts", "mci extensions"})
        EXPECT_NE(std::find(win.begin(), win.end(), name), win.end()) << name;
    for (const char* name : {"boot", "386Enh", "drivers", "keyboard", "boot.description", "mci"})
        EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name;
    std::string buffer(64, '\0');
    GetPrivateProfileStringA("boot", "shell", "", buffer.data(), 64, "system.ini");
    EXPECT_STREQ(buffer.c_str(), "Explorer.exe");
    // load and run must be there with empty values, directly below the header and in this order.
    EXPECT_NE(ReadHostFile(Windows("WIN.INI")).find("[windows]\r\nload=\r\nrun=\r\n"), std::string::npos);
}

TEST_F(WindowsProfilesTest, ExistingFilesAreNeverTouched) {
    // The file is named in lower case, so creation has to recognise it as WIN.INI without regard
    // to case. SYSTEM.INI is still missing and must be made all the same.
    WriteHostFile(Windows("win.ini"), "[mine]\n");
    CreateWindowsProfiles();
    EXPECT_EQ(ReadHostFile(Windows("win.ini")), "[mine]\n");
    EXPECT_FALSE(std::filesystem::exists(Windows("WIN.INI")));
    EXPECT_TRUE(std::filesystem::exists(Windows("SYSTEM.INI")));
}

}  // namespace
}  // namespace platform::profile::test
