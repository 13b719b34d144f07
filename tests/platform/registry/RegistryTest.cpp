// The registry functions: the results the engine relies on, kept across store reopenings.
#include "RegistryFixture.h"

#include <vector>

namespace platform::registry::testing {
namespace {

using kernel::ERROR_ACCESS_DENIED;
using kernel::ERROR_FILE_NOT_FOUND;
using kernel::ERROR_MORE_DATA;
using kernel::ERROR_NO_MORE_ITEMS;

using Registry = RegistryFixture;

// Collects names in enumeration order. Whatever nonzero result comes first ends the walk, so an
// error shows up as a shorter list rather than as a failure here.
std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        char name[300];
        // Goes in as the size of the buffer and comes back as the length of the name without its
        // NUL, so it has to be set again for each index.
        DWORD length = sizeof name;
        if (RegEnumKeyEx(key, index, name, &length) != 0) break;
        names.emplace_back(name, length);
    }
    return names;
}

TEST_F(Registry, CreateMakesIntermediateKeysAndGivesTheClassToTheLastOne) {
    HKEY key = 0;
    DWORD disposition = 0;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tavrin\\Mavrex", "Mavrex", 0, KEY_ALL_ACCESS, &key, &disposition),
        0u);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(RegCloseKey(key), 0u);
    // The same path in another case must open the key made above. The empty class given here does
    // not replace the first one, which is read back as "Mavrex" at the end.
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\tavrin\\MAVREX", "", 0, KEY_ALL_ACCESS, &key, &disposition),
              0u);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(RegCloseKey(key), 0u);

    HKEY software = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software", 0, KEY_ALL_ACCESS, &software), 0u);
    char name[32];
    DWORD length = sizeof name;
    char keyClass[32];
    DWORD classLength = sizeof keyClass;
    // Classes exists on every machine, so Tavrin comes second; both keep their case.
    ASSERT_EQ(RegEnumKeyEx(software, 1, name, &length, keyClass, &classLength), 0u);
    EXPECT_EQ(std::string(name, length), "Tavrin");
    // Tavrin was made on the way to Mavrex, so it has no class of its own.
    EXPECT_EQ(std::string(keyClass, classLength), "");
    EXPECT_EQ(RegCloseKey(software), 0u);

    HKEY tavrin = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tavrin", 0, KEY_ALL_ACCESS, &tavrin), 0u);
    // The previous call left the lengths of its results here: 6 for "Tavrin" and 0 for the empty
    // class. Without the reset, "Mavrex" with its NUL needs 7 bytes and would not fit in 6.
    length = sizeof name;
    classLength = sizeof keyClass;
    ASSERT_EQ(RegEnumKeyEx(tavrin, 0, name, &length, keyClass, &classLength), 0u);
    EXPECT_EQ(std::string(name, length), "Mavrex");
    EXPECT_EQ(std::string(keyClass, classLength), "Mavrex");
    EXPECT_EQ(RegCloseKey(tavrin), 0u);
}

TEST_F(Registry, MissingKeysAndValuesAreFileNotFound) {
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
    key = Create(HKEY_LOCAL_MACHINE, "Software\\A");
    // Read turns the error into text, and 2 is the number of ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(Read(key, "missing"), "<error 2>");
    EXPECT_EQ(RegDeleteValue(key, "missing"), ERROR_FILE_NOT_FOUND);
    // The parent exists here and just the last name is missing, which gives the same error as a
    // missing path.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\A\\B"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, StringSizeCountsTheNulAndNamesIgnoreCase) {
    const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\A");
    ASSERT_EQ(SetString(key, "Driver", "NetClient\\0003"), 0u);
    DWORD type = 0;
    DWORD size = 0;
    ASSERT_EQ(RegQueryValueEx(key, "DRIVER", &type, nullptr, &size), 0u);
    EXPECT_EQ(type, REG_SZ);
    // The text has 9 + 1 + 4 = 14 characters, and the NUL makes 15.
    EXPECT_EQ(size, 15u);
    char small[4];
    size = sizeof small;
    // Four bytes cannot hold the value, yet the size still comes back as 15, so that a caller can
    // allocate and ask again.
    EXPECT_EQ(RegQueryValueEx(key, "driver", nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 15u);

    // Writing under another case replaces the value in place and keeps its first name.
    ASSERT_EQ(SetString(key, "DRIVER", "x"), 0u);
    char name[16];
    DWORD nameLength = sizeof name;
    DWORD dataSize = 0;
    ASSERT_EQ(RegEnumValue(key, 0, name, &nameLength, &type, nullptr, &dataSize), 0u);
    EXPECT_EQ(std::string(name, nameLength), "Driver");
    EXPECT_EQ(dataSize, 2u);
    nameLength = sizeof name;
    // Nothing at index 1 shows that the second write did not add a value beside the first.
    EXPECT_EQ(RegEnumValue(key, 1, name, &nameLength, &type, nullptr, &dataSize), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, EnumerationStopsPastTheLastAndReportsNamesLongerThanTheBuffer) {
    const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\A");
    EXPECT_EQ(RegCloseKey(Create(key, "First")), 0u);
    EXPECT_EQ(RegCloseKey(Create(key, "AVeryLongSubkeyName")), 0u);
    EXPECT_EQ(RegCloseKey(Create(key, "b")), 0u);
    // Subkeys come in the order of their creation. Sorted by name, the long one would stand first.
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::string>{"First", "AVeryLongSubkeyName", "b"}));

    char name[8];
    DWORD length = sizeof name;
    // The name has 19 characters and needs 20 bytes with its NUL, against the 8 of the buffer.
    EXPECT_EQ(RegEnumKeyEx(key, 1, name, &length), ERROR_MORE_DATA);
    length = 6;  // "First" and its NUL fit exactly
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &length), 0u);
    length = sizeof name;
    // Three subkeys have the indexes 0 to 2, so 3 is the first one past the end. The buffer is
    // large enough here, which leaves the index as the reason for the error.
    EXPECT_EQ(RegEnumKeyEx(key, 3, name, &length), ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, ClassesRootIsSoftwareClassesOfTheLocalMachine) {
    // The key is made through one root and opened through the other, in another case, so both must
    // lead to the same place in the store.
    EXPECT_EQ(RegCloseKey(Create(HKEY_CLASSES_ROOT, ".txt")), 0u);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\.TXT", 0, KEY_ALL_ACCESS, &key), 0u);
    EXPECT_EQ(RegCloseKey(key), 0u);
    // An empty path names the root itself, and a root cannot be deleted.
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
}

TEST_F(Registry, DeletingAKeyWithSubkeysFollowsTheWindowsVersion) {
    EXPECT_EQ(RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C")), 0u);
    // Reopening under another flavor keeps the tree made above, so the same keys meet the rules of
    // NT 4 here and those of Windows 95 further down.
    OpenMachine(kernel::WindowsFlavor::NT4);
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\A"), ERROR_ACCESS_DENIED);
    // C has no subkeys, so NT 4 lets it go. A and B remain, and the next step puts C back below
    // them.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C"), 0u);

    EXPECT_EQ(RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\A\\B\\C")), 0u);
    OpenMachine(kernel::WindowsFlavor::Win95);
    // On Windows 95 the whole tree goes with its top key, so B can no longer be opened afterwards.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\A"), 0u);
    HKEY key = 0;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\A\\B", 0, KEY_ALL_ACCESS, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, AHandleOfADeletedKeyFailsInsteadOfReachingAnotherKey) {
    const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\A");
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\A"), 0u);
    // A new key now stands at the same path. The old handle must stay tied to the deleted key, or
    // the write below would land in this one.
    EXPECT_EQ(RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\A")), 0u);
    EXPECT_EQ(SetString(key, "v", "x"), ERROR_KEY_DELETED);
    // The handle itself outlives its key and still has to be closed. The second close finds it
    // gone.
    EXPECT_EQ(RegCloseKey(key), 0u);
    EXPECT_EQ(RegCloseKey(key), kernel::ERROR_INVALID_HANDLE);
}

TEST_F(Registry, OddBytesInNamesAndDataAreKeptExactly) {
    // The quote and the SQL words are part of the name. They must reach the store as plain
    // characters and leave its other contents alone.
    const std::string keyName = "K\xe9y'; DROP TABLE keys; --";
    const HKEY key = Create(HKEY_LOCAL_MACHINE, keyName);
    // The length is given because the data begins with a zero byte; without it the string would
    // end there and be empty.
    const std::string data("\x00\x01\xff\"'\\", 6);
    ASSERT_EQ(RegSetValueEx(key, "\xc9t\xe9", REG_BINARY, reinterpret_cast<const BYTE*>(data.data()), 6), 0u);
    // 0xE9 and 0xC9 are the small and capital e acute of the ANSI code page.
    DWORD type = 0;
    EXPECT_EQ(Read(key, "\xe9T\xc9", &type), data);
    EXPECT_EQ(type, REG_BINARY);
    // The handles end with the store, so the key is opened anew, and what is read next comes from
    // what was saved.
    CloseRegistry();
    HKEY again = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "K\xc9Y'; drop table KEYS; --", 0, KEY_ALL_ACCESS, &again), 0u);
    EXPECT_EQ(Read(again, "\xc9t\xe9"), data);
}

TEST_F(Registry, LimitsRejectOversizedInput) {
    const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\A");
    HKEY ignored = 0;
    EXPECT_EQ(RegCreateKeyEx(key, std::string(kMaxKeyNameLength + 1, 'k'), "", 0, KEY_ALL_ACCESS, &ignored, nullptr),
              kernel::ERROR_INVALID_PARAMETER);
    std::string deep;
    // The relative path has kMaxKeyDepth names. Together with the levels of Software\A above them,
    // the total is past the limit.
    for (std::size_t i = 0; i < kMaxKeyDepth; ++i) deep += "d\\";
    EXPECT_EQ(RegCreateKeyEx(key, deep, "", 0, KEY_ALL_ACCESS, &ignored, nullptr), kernel::ERROR_INVALID_PARAMETER);
    // One byte over the limit is enough to be refused, and the read at the end shows that no part
    // of the value was stored.
    const std::string huge(kMaxValueDataSize + 1, 'x');
    EXPECT_EQ(RegSetValueEx(key, "v", REG_BINARY, reinterpret_cast<const BYTE*>(huge.data()),
                            static_cast<DWORD>(huge.size())),
              kernel::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Read(key, "v"), "<error 2>");
}

TEST_F(Registry, WritesSurviveReopeningTheStore) {
    EXPECT_EQ(RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\A")), 0u);
    // The second creation opens the key that the first one made and closed.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\A");
    // The empty name is the default value of the key.
    ASSERT_EQ(SetString(key, "", "default"), 0u);
    CloseRegistry();
    // The old handle went with the closed store, so the variable takes a new one.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, KEY_ALL_ACCESS, &key), 0u);
    EXPECT_EQ(Read(key, ""), std::string("default", 8));
}

TEST_F(Registry, AStoreWithAnUnknownFormatIsRefused) {
    // The store is closed before its file is replaced. The next registry call opens it again by
    // itself and so meets the text written below.
    CloseRegistry();
    std::filesystem::remove(MachineDir() / "registry.db");
    std::filesystem::create_directories(MachineDir());
    {
        std::FILE* file = std::fopen((MachineDir() / "registry.db").c_str(), "wb");
        std::fputs("this is not a database, just some text that is long enough to look like one......", file);
        std::fclose(file);
    }
    HKEY key = 0;
    // The failure to read the store has an error of its own, so it cannot be taken for a missing
    // key.
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_BADDB);
}

}  // namespace
}  // namespace platform::registry::testing
