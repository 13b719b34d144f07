// RegistryKey: paths, opening around each call, DeleteKeyTree and CopyTree.
#include "config/RegistryKey.h"
#include "platform/registry/RegistryFixture.h"

namespace config {
namespace {

namespace reg = platform::registry;
using reg::testing::RegistryFixture;

using RegistryKeyTest = RegistryFixture;

// Exercises RegistryKey, a root and a path with a handle that may be open or closed, on the
// fixture's registry. Value calls on a closed key open it for the call and close it again, so the
// tests close a key after Create before storing into it. Subkeys are reached by copying a key
// object and changing the copy's path. The tree tests build small trees this way, then delete or
// copy them and check both the returned codes and what is left.
TEST_F(RegistryKeyTest, ChangePathAppendsOrReplaces) {
    RegistryKey key(reg::HKEY_LOCAL_MACHINE, "\\Software");
    EXPECT_EQ(key.Path(), "Software");
    key.ChangePath(std::nullopt, "A");
    EXPECT_EQ(key.Path(), "Software\\A");
    // A leading backslash replaces the whole path and is not kept in it; without one, the text is
    // appended after a separator.
    key.ChangePath(reg::HKEY_CURRENT_USER, "\\B");
    EXPECT_EQ(key.Root(), reg::HKEY_CURRENT_USER);
    EXPECT_EQ(key.Path(), "B");
    RegistryKey root(reg::HKEY_LOCAL_MACHINE, "");
    // An empty path gets no separator, or the result would be \C.
    root.ChangePath(std::nullopt, "C");
    EXPECT_EQ(root.Path(), "C");
}

TEST_F(RegistryKeyTest, ValueOperationsCloseWhatTheyOpen) {
    RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\A");
    // Storing opens the key but does not create it, so this fails until Create has been called.
    EXPECT_EQ(key.StoreString("v", "x"), platform::kernel::ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(key.Create(), 0u);
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    ASSERT_EQ(key.StoreString("v", "text"), 0u);
    EXPECT_FALSE(key.IsOpen());
    std::string text;
    ASSERT_EQ(key.QueryString("V", text), 0u);
    EXPECT_EQ(text, "text");
    ASSERT_EQ(key.StoreValue("short", reg::REG_BINARY, reinterpret_cast<const BYTE*>("\x01\x02"), 2), 0u);
    // Preset so that untouched bytes show: the two stored bytes 01 02 fill only the low half as
    // 0x0201, and the upper half keeps 0xAABB.
    std::uint32_t number = 0xAABBCCDD;
    ASSERT_EQ(key.QueryNumber("short", number), 0u);
    EXPECT_EQ(number, 0xAABB0201u);
    EXPECT_NE(key.QueryNumber("v", number), 0u);
}

TEST_F(RegistryKeyTest, DeleteKeyTreeRemovesSubkeysFirstOnNt) {
    OpenMachine(platform::kernel::WindowsFlavor::NT4);
    RegistryKey deep(reg::HKEY_LOCAL_MACHINE, "T\\A\\B\\C");
    ASSERT_EQ(deep.Create(), 0u);
    deep.Close();
    RegistryKey(reg::HKEY_LOCAL_MACHINE, "T\\D").Create();
    RegistryKey tree(reg::HKEY_LOCAL_MACHINE, "T");
    // On NT the plain delete is refused because T has subkeys. It has to leave the tree in place
    // for the call that deletes the subkeys first.
    EXPECT_EQ(tree.DeleteKeyTree(false), platform::kernel::ERROR_ACCESS_DENIED);
    EXPECT_EQ(tree.DeleteKeyTree(true), 0u);
    EXPECT_EQ(tree.Open(), platform::kernel::ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeyTest, CopyTreeCopiesEverySubkeyAndValue) {
    RegistryKey source(reg::HKEY_LOCAL_MACHINE, "Dev\\0000");
    ASSERT_EQ(source.Create(), 0u);
    source.Close();
    source.StoreString("Driver", "NetClient\\0001");
    // Longer than the copy's first buffers: the copy must still take them.
    const std::string longName(200, 'n');
    const std::string longData(1000, 'd');
    source.StoreString(longName, longData);
    // The copy has its own path, so moving it to the subkey leaves source at the top of the tree
    // to be copied.
    RegistryKey sub(source);
    sub.ChangePath(std::nullopt, "Ndi\\Params");
    sub.Create();
    sub.Close();
    sub.StoreNumber("n", 5);

    RegistryKey target(reg::HKEY_LOCAL_MACHINE, "Dev\\0001");
    // The target was never created; the copy creates it along with its subkeys.
    ASSERT_EQ(target.CopyTree(source, 128), 0u);
    std::string text;
    EXPECT_EQ(target.QueryString("driver", text), 0u);
    EXPECT_EQ(text, "NetClient\\0001");
    EXPECT_EQ(target.QueryString(longName, text), 0u);
    EXPECT_EQ(text, longData);
    RegistryKey copiedSub(target);
    copiedSub.ChangePath(std::nullopt, "Ndi\\Params");
    std::uint32_t number = 0;
    EXPECT_EQ(copiedSub.QueryNumber("n", number), 0u);
    EXPECT_EQ(number, 5u);
}

TEST_F(RegistryKeyTest, CopyTreeFromAMissingSourceCreatesNothing) {
    RegistryKey source(reg::HKEY_LOCAL_MACHINE, "Missing");
    RegistryKey target(reg::HKEY_LOCAL_MACHINE, "Target");
    EXPECT_EQ(target.CopyTree(source, 128), platform::kernel::ERROR_FILE_NOT_FOUND);
    // The source has to be opened before the target is created, or an empty Target would be left
    // behind here.
    EXPECT_EQ(target.Open(), platform::kernel::ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace config
