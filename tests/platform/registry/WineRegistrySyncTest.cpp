// The exchange between registry.db and Wine's registry files of a machine.
#include "RegistryFixture.h"

#include "platform/profile/ProfileFunctions.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/StoreError.h"
#include "platform/registry/WineRegistryFile.h"
#include "platform/registry/WineRegistrySync.h"
#include "tests/support/HostFile.h"
#include "tests/support/Utf16.h"

#include <cstring>
#include <sstream>

namespace platform::registry::testing {
namespace {

namespace fs = std::filesystem;

using test_support::Utf16;
using test_support::Utf16Text;

// A prefix's system.reg with what the engine does not know: a link key, a key name and
// text outside code page 1252, a key that only holds another.
const char* const kPrefixSystem =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Classes\\\\Wow6432Node\\\\AppId] 1797394224\n"
    "#time=1dd8d135fdd2c3a\n"
    "#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"
    "\n"
    "[Software\\\\Wine\\\\\\x416\\x436] 1797394231\n"
    "#time=1dd8d136463e0a0\n"
    "\"Name\"=\"x\"\n"
    "\n"
    "[Software\\\\Wine\\\\Fonts] 1797394231\n"
    "#time=1dd8d136463e0a0\n"
    "\"Greek\"=\"\\x3a9mega\"\n"
    "\"\\x3a9\"=\"name outside the code page\"\n"
    "\"Plain\"=\"caf\\xe9\"\n"
    "\n"
    "[System\\\\Deep\\\\Leaf] 1797394231\n"
    "#time=1dd8d136463e0a0\n";

// Adds Wine's files to the machine of the registry fixture. A test changes the registry through
// SetAt and the files through WriteText or EditLine, runs an exchange, then looks at the registry
// with ReadAt and at the files with Parse, Find and Value. Find and Value return pointers into the
// parsed file, so that file has to live as long as they are used.
class WineRegistrySync : public RegistryFixture {
protected:
    fs::path File(const char* name) const { return MachineDir() / name; }

    std::string ReadText(const char* name) const { return test_support::ReadHostFile(File(name)); }

    void WriteText(const char* name, const std::string& text) const { test_support::WriteHostFile(File(name), text); }

    WineRegistryFile Parse(const char* name) const { return ParseWineRegistry(ReadText(name)); }

    // Compares the unescaped path exactly, case included, and returns the first match, or null
    // when the file does not list the key.
    static const WineKey* Find(const WineRegistryFile& file, std::u16string_view path) {
        for (const WineKey& key : file.keys)
            if (key.path == path) return &key;
        return nullptr;
    }

    // Takes a null key so that it can be called directly on the result of Find; a missing key and
    // a missing value then both give null.
    static const WineValue* Value(const WineKey* key, std::u16string_view name) {
        if (key == nullptr) return nullptr;
        for (const WineValue& value : key->values)
            if (value.name == name) return &value;
        return nullptr;
    }

    // Keeps two failures apart: "<no key 2>" when the key is missing and "<error 2>" when the key
    // is there without the value. The tests of deletion depend on the difference.
    static std::string ReadAt(HKEY root, const std::string& path, const std::string& name) {
        HKEY key = 0;
        if (WinError error = RegOpenKeyEx(root, path, 0, KEY_READ, &key))
            return "<no key " + std::to_string(error) + ">";
        std::string data = Read(key, name);
        EXPECT_EQ(RegCloseKey(key), 0u);
        return data;
    }

    // Create also opens a key that exists, so this adds a value or overwrites one. A failed
    // ASSERT_EQ leaves this helper but not the test that called it.
    static void SetAt(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
        HKEY key = Create(root, path);
        ASSERT_EQ(SetString(key, name, text), 0u);
        EXPECT_EQ(RegCloseKey(key), 0u);
    }

    // Replaces one line of a Wine file, as a program run by Wine changes it.
    void EditLine(const char* name, const std::string& from, const std::string& to) const {
        // Both texts are in the spelling of the file, with its escapes, and the first occurrence
        // in the whole file is the one replaced. A text that is not found has to stop here, since
        // replace would throw on that position.
        std::string text = ReadText(name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        WriteText(name, text);
    }
};

TEST_F(WineRegistrySync, WritesTheRegistryAsWinesFiles) {
    HKEY client = Create(HKEY_LOCAL_MACHINE, "Software\\Tavrin\\Mavrex\\Client");
    ASSERT_EQ(SetString(client, "InstallDir", "C:\\MORVANE"), 0u);
    // The registry holds bytes of code page 1252, where 0x80 is the euro sign. The file is
    // expected to have U+20AC, and U+00E9 in the name.
    ASSERT_EQ(SetString(client, "Caf\xe9", "\x80 5"), 0u);
    const DWORD number = 0x2a;
    ASSERT_EQ(RegSetValueEx(client, "Count", REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), 0u);
    const BYTE address[] = {0xc0, 0xa8, 0x01, 0xff};
    ASSERT_EQ(RegSetValueEx(client, "Address", REG_BINARY, address, 4), 0u);
    EXPECT_EQ(RegCloseKey(client), 0u);
    // Classes belong to the local machine, so this is looked for in system.reg, below
    // Software\Classes.
    SetAt(HKEY_CLASSES_ROOT, ".mvx", "", "mvxfile");
    // The user's key is expected twice, in user.reg and in userdef.reg.
    SetAt(HKEY_CURRENT_USER, "Software\\Tavrin", "User", "yes");

    const WineExchange counts = ExchangeWineRegistry(WinePrecedence::Registry);
    // There were no files of Wine yet, so nothing could come from them. The three written are
    // system.reg, user.reg and userdef.reg.
    EXPECT_EQ(counts.registryChanges, 0u);
    EXPECT_EQ(counts.filesWritten, 3u);

    const WineRegistryFile system = Parse("system.reg");
    EXPECT_EQ(system.relativeTo, "REGISTRY\\\\Machine");
    const WineKey* key = Find(system, u"Software\\Tavrin\\Mavrex\\Client");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->time.has_value());
    EXPECT_EQ(key->values, (std::vector<WineValue>{{u"InstallDir", REG_SZ, Utf16Text(u"C:\\MORVANE")},
                                                   {u"Caf\u00e9", REG_SZ, Utf16Text(u"\u20ac 5")},
                                                   {u"Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
                                                   {u"Address", REG_BINARY, "\xc0\xa8\x01\xff"}}));
    // Keys that only hold other keys are implied by them, as Wine saves them.
    EXPECT_EQ(Find(system, u"Software\\Tavrin"), nullptr);
    // The assertion guards the next line, which reads through the pointer.
    ASSERT_NE(Value(Find(system, u"Software\\Classes\\.mvx"), u""), nullptr);
    EXPECT_EQ(Value(Find(system, u"Software\\Classes\\.mvx"), u"")->data, Utf16Text(u"mvxfile"));
    EXPECT_NE(Value(Find(Parse("user.reg"), u"Software\\Tavrin"), u"User"), nullptr);
    const WineRegistryFile defaults = Parse("userdef.reg");
    EXPECT_EQ(defaults.relativeTo, "REGISTRY\\\\User\\\\.Default");
    EXPECT_NE(Find(defaults, u"Software\\Tavrin"), nullptr);

    // Nothing changed since: the files are left alone.
    EXPECT_EQ(ExchangeWineRegistry(WinePrecedence::Registry).filesWritten, 0u);
}

TEST_F(WineRegistrySync, CarriesChangesOfEitherSideToTheOther) {
    SetAt(HKEY_LOCAL_MACHINE, "Software\\A", "kept", "1");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\A", "changed by Wine", "old");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\A", "deleted by Wine", "x");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\GoneInWine", "v", "x");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\GoneHere", "v", "x");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\B", "changed here", "old");
    // This exchange gives both sides the same state. The later changes are told apart by
    // comparison with it: a value missing from one side was deleted there if both had it here, and
    // is new on the other side if neither had.
    ExchangeWineRegistry(WinePrecedence::Registry);

    // A program under Wine changes the files...
    EditLine("system.reg", "\"changed by Wine\"=\"old\"", "\"changed by Wine\"=\"new\"");
    // The line goes together with its newline, so no empty line is left in the key.
    EditLine("system.reg", "\"deleted by Wine\"=\"x\"\n", "");
    // Renaming the header makes two changes at once: GoneInWine disappears, and AddedInWine
    // appears with its value.
    EditLine("system.reg", "[Software\\\\GoneInWine]", "[Software\\\\AddedInWine]");
    // ...while the installation changes the registry.
    SetAt(HKEY_LOCAL_MACHINE, "Software\\B", "changed here", "new");
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\GoneHere"), 0u);
    SetAt(HKEY_LOCAL_MACHINE, "Software\\AddedHere", "v", "y");

    // No value was changed on both sides, so the precedence has nothing to decide. The first round
    // merges; the second, with the other side favoured, must leave the merged state as it is.
    for (WinePrecedence precedence : {WinePrecedence::Registry, WinePrecedence::WineFiles}) {
        ExchangeWineRegistry(precedence);
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\A", "changed by Wine"), std::string("new", 4));
        // The key is still there, without the value. Two lines down the whole key is gone, and the
        // text differs.
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\A", "deleted by Wine"), "<error 2>");
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\A", "kept"), std::string("1", 2));
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\GoneInWine", "v"), "<no key 2>");
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\AddedInWine", "v"), std::string("x", 2));

        const WineRegistryFile system = Parse("system.reg");
        EXPECT_EQ(Value(Find(system, u"Software\\B"), u"changed here")->data, Utf16Text(u"new"));
        EXPECT_EQ(Find(system, u"Software\\GoneHere"), nullptr);
        EXPECT_NE(Find(system, u"Software\\AddedHere"), nullptr);
        EXPECT_EQ(Value(Find(system, u"Software\\A"), u"deleted by Wine"), nullptr);
    }
}

TEST_F(WineRegistrySync, WhereBothChangedAValueTheSideNamedWins) {
    const struct {
        WinePrecedence precedence;
        const char* result;
    } cases[] = {{WinePrecedence::Registry, "registry"}, {WinePrecedence::WineFiles, "wine"}};
    for (const auto& both : cases) {
        // Each round begins by bringing both sides back to "base", over the result of the round
        // before. From there the two edits below are a real conflict.
        SetAt(HKEY_LOCAL_MACHINE, "Software\\C", "v", "base");
        ExchangeWineRegistry(WinePrecedence::Registry);
        EditLine("system.reg", "\"v\"=\"base\"", "\"v\"=\"wine\"");
        SetAt(HKEY_LOCAL_MACHINE, "Software\\C", "v", "registry");
        ExchangeWineRegistry(both.precedence);
        EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\C", "v"), std::string(both.result) + '\0');
        EXPECT_EQ(Value(Find(Parse("system.reg"), u"Software\\C"), u"v")->data,
                  Utf16(std::u16string(both.result, both.result + std::strlen(both.result)) + u'\0'));
    }
}

TEST_F(WineRegistrySync, AKeyChangedOnOneSideAndDeletedOnTheOtherStays) {
    SetAt(HKEY_LOCAL_MACHINE, "Software\\D", "v", "base");
    ExchangeWineRegistry(WinePrecedence::Registry);
    // For the registry's D this is a deletion, since the header now names another key, while the
    // next line adds a value to D on this side.
    EditLine("system.reg", "[Software\\\\D]", "[Software\\\\Other]");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\D", "w", "added");
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\D", "w"), std::string("added", 6));
    // The key survives for the value added here, but v was not touched here and is gone in Wine,
    // so its deletion is carried over. D ends with w alone, although Wine's files had precedence.
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\D", "v"), "<error 2>");
    EXPECT_NE(Find(Parse("system.reg"), u"Software\\D"), nullptr);
}

TEST_F(WineRegistrySync, AnExistingPrefixIsImportedOnFirstUseAndKeepsWhatTheRegistryCannotHold) {
    // The fixture's machine already has a store. It is closed and removed so that the import finds
    // a prefix with Wine's files and no registry.db.
    CloseRegistry();
    fs::remove(MachineDir() / "registry.db");
    WriteText("system.reg", kPrefixSystem);
    ASSERT_TRUE(ImportWineRegistryOnFirstUse());
    EXPECT_EQ(ReadText("system.reg"), kPrefixSystem) << "a first import leaves Wine's files as they are";
    // The store exists now, so a second call does nothing and says so.
    EXPECT_FALSE(ImportWineRegistryOnFirstUse());

    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\Wine\\Fonts", "Plain"), std::string("caf\xe9", 5));
    // Code page 1252 has no capital omega, so the registry shows "?" for it: five characters and
    // the NUL make 6 bytes.
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\Wine\\Fonts", "Greek"), std::string("?mega", 6));
    // Data that is not text comes over as its four bytes, without conversion.
    EXPECT_EQ(ReadAt(HKEY_CLASSES_ROOT, "Wow6432Node\\AppId", "SymbolicLinkValue"), std::string("\x5c\0\x52\0", 4));
    // The error is that of a missing value, not of a missing key, so the empty key was imported as
    // well.
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "System\\Deep\\Leaf", "x"), "<error 2>");

    // The installation writes beside them; what it does not touch comes back as Wine had it.
    SetAt(HKEY_LOCAL_MACHINE, "Software\\Wine\\Fonts", "Added", "1");
    ExchangeWineRegistry(WinePrecedence::Registry);
    const WineRegistryFile system = Parse("system.reg");
    // The comparison is with the prefix as it was before the import, key by key.
    const WineRegistryFile original = ParseWineRegistry(kPrefixSystem);
    for (const WineKey& key : original.keys) {
        const WineKey* now = Find(system, key.path);
        ASSERT_NE(now, nullptr);
        if (key.path == u"Software\\Wine\\Fonts") {
            // The three old values must come first, unchanged and in order. Among them are the
            // text the registry shows as "?mega" and the value whose name it cannot hold; writing
            // the registry's view back would lose both.
            EXPECT_EQ(std::vector<WineValue>(now->values.begin(), now->values.begin() + 3), key.values);
            EXPECT_EQ(Value(now, u"Added")->data, Utf16Text(u"1"));
        } else {
            EXPECT_EQ(now->values, key.values);
            // A key with no change keeps its old time too, which shows that it was not written as
            // if it were new.
            EXPECT_EQ(now->time, key.time);
            EXPECT_EQ(now->link, key.link);
        }
    }
    EXPECT_EQ(system.arch, "win64");
}

// Names with a line break stay in Wine's files, as names outside the code page do: no .reg
// file could hold them. A file the registry sees no differently from the merge (a key listed
// twice, value names that differ only in case) is left byte for byte as Wine wrote it.
TEST_F(WineRegistrySync, WineImportLeavesWinesFileAndTheNamesTheRegistryCannotHold) {
    // Dup is listed twice, with other keys between, and its first listing has two values whose
    // names differ only in case. Lines and Line\nBreak have the names with a line break, one of a
    // value and one of a key.
    const std::string wine =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to REGISTRY\\\\Machine\n"
        "\n"
        "#arch=win64\n"
        "\n"
        "[Software\\\\Classes] 1797394231\n"
        "#time=1dd8d136463e0a0\n"
        "\n"
        "[Software\\\\Dup] 1797394231\n"
        "#time=1dd8d136463e0a0\n"
        "\"A\"=\"upper\"\n"
        "\"a\"=\"lower\"\n"
        "\n"
        "[Software\\\\Lines] 1797394231\n"
        "#time=1dd8d136463e0a0\n"
        "\"two\\nlines\"=\"x\"\n"
        "\"Plain\"=\"y\"\n"
        "\n"
        "[Software\\\\Line\\nBreak] 1797394231\n"
        "#time=1dd8d136463e0a0\n"
        "\"v\"=\"z\"\n"
        "\n"
        "[Software\\\\Dup] 1797394231\n"
        "#time=1dd8d136463e0a0\n"
        "\"Second\"=\"listing\"\n";
    CloseRegistry();
    fs::remove(MachineDir() / "registry.db");
    WriteText("system.reg", wine);
    ASSERT_TRUE(ImportWineRegistryOnFirstUse());
    // Neither side has changed since the import, so this exchange has no reason to write the file.
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    EXPECT_EQ(ReadText("system.reg"), wine);

    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\Lines", "Plain"), std::string("y", 2));
    // Both listings of Dup count as one key, so the value of the second is found there.
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\Dup", "Second"), std::string("listing", 8));
    std::ostringstream exported;
    const RegFileCounts counts = ExportRegFile(exported, "HKEY_LOCAL_MACHINE\\Software");
    // The message is built only when the expectation fails, which means the list has an entry for
    // front() to return.
    EXPECT_TRUE(counts.skipped.empty()) << counts.skipped.front();
    // Not even a part of either name may appear in the export, hence the search for one word of
    // each.
    EXPECT_EQ(exported.str().find("Break"), std::string::npos) << exported.str();
    EXPECT_EQ(exported.str().find("two"), std::string::npos) << exported.str();

    // A change of the registry's still reaches the file.
    SetAt(HKEY_LOCAL_MACHINE, "Software\\Lines", "Plain", "changed");
    // The change was made on this side alone, so it reaches the file although Wine's files have
    // precedence.
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    EXPECT_NE(ReadText("system.reg").find("\"Plain\"=\"changed\""), std::string::npos);
    // This time the file was written, and the value the registry does not know is still in it.
    EXPECT_NE(ReadText("system.reg").find("\"two\\nlines\"=\"x\""), std::string::npos);
}

// Deleting a key deletes its whole tree on Wine's side too, the subkeys whose names the
// registry cannot hold included.
TEST_F(WineRegistrySync, ADeletedKeyTakesItsSubkeysTheRegistryCannotNameAlong) {
    CloseRegistry();
    fs::remove(MachineDir() / "registry.db");
    // Both omega names are outside code page 1252, so they stay in the file alone. One is below
    // the key to be deleted, the other below a key that stays.
    WriteText("system.reg",
              "WINE REGISTRY Version 2\n"
              ";; All keys relative to REGISTRY\\\\Machine\n"
              "\n"
              "[Software\\\\Classes] 1797394231\n"
              "\n"
              "[Software\\\\Old] 1797394231\n"
              "\"v\"=\"1\"\n"
              "\n"
              "[Software\\\\Old\\\\\\x3a9mega] 1797394231\n"
              "\"w\"=\"2\"\n"
              "\n"
              "[Software\\\\Other\\\\\\x3a9] 1797394231\n"
              "\"x\"=\"3\"\n");
    ASSERT_TRUE(ImportWineRegistryOnFirstUse());
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Old"), 0u);
    ExchangeWineRegistry(WinePrecedence::Registry);
    const WineRegistryFile system = Parse("system.reg");
    EXPECT_EQ(Find(system, u"Software\\Old"), nullptr);
    // The registry could not list this subkey, so its absence there says nothing. It goes because
    // the key above it was deleted.
    EXPECT_EQ(Find(system, u"Software\\Old\\\u03a9mega"), nullptr);
    // This one is missing from the registry as well, but nothing above it was deleted, so it has
    // to stay.
    EXPECT_NE(Find(system, u"Software\\Other\\\u03a9"), nullptr);
}

// Sections that Wine keeps in the registry, as the machine's IniFileMapping names them: the
// scripts' lines of WIN.INI reach their keys in Wine's files, and what a program under Wine
// writes there comes back to the INI file the scripts read.
TEST_F(WineRegistrySync, MappedSectionsOfWinIniTravelToTheirKeysAndBack) {
    // The data of a mapping says where a section lives. With USR: the path is looked for in
    // user.reg as it stands; with SYS: it is taken below Software in system.reg, so Microsoft\Mail
    // is found as Software\Microsoft\Mail.
    SetAt(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\win.ini", "windows",
          "USR:Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows");
    SetAt(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping\\win.ini", "Mail",
          "#SYS:Microsoft\\Mail");
    ASSERT_TRUE(profile::WriteProfileStringA("windows", "load", "C:\\MORVANE\\mvxmon.exe"));
    ASSERT_TRUE(profile::WriteProfileStringA("Mail", "MAPI", "1"));
    // This section has no mapping, so it must stay in the INI file and is looked for in vain in
    // user.reg.
    ASSERT_TRUE(profile::WriteProfileStringA("Unmapped", "x", "y"));
    ExchangeWineRegistry(WinePrecedence::Registry);
    const WineRegistryFile user = Parse("user.reg");
    const WineKey* windows = Find(user, u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows");
    // Value also accepts the null of a missing key, so this covers both the key and its value, and
    // a failure prints the whole file.
    ASSERT_NE(Value(windows, u"load"), nullptr) << ReadText("user.reg");
    EXPECT_EQ(Value(windows, u"load")->data, Utf16Text(u"C:\\MORVANE\\mvxmon.exe"));
    EXPECT_NE(Find(Parse("system.reg"), u"Software\\Microsoft\\Mail"), nullptr);
    EXPECT_EQ(ReadText("user.reg").find("Unmapped"), std::string::npos);

    // Four backslashes here are two in the file and one in the value.
    EditLine("user.reg", "\"load\"=\"C:\\\\MORVANE\\\\mvxmon.exe\"", "\"load\"=\"C:\\\\WINE\\\\started.exe\"");
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    char line[64] = {};
    // The default is empty, so a lookup that finds nothing gives an empty line and fails the
    // comparison.
    profile::GetProfileStringA("windows", "load", "", line, sizeof line);
    EXPECT_STREQ(line, "C:\\WINE\\started.exe");
}

TEST_F(WineRegistrySync, ARemovedWineFileIsWrittenAnewAndDeletesNothing) {
    SetAt(HKEY_LOCAL_MACHINE, "Software\\G", "v", "1");
    ExchangeWineRegistry(WinePrecedence::Registry);
    // A missing file is not the same as a file without keys. If it were, each key would look
    // deleted by Wine, and with Wine's files favoured G would be lost from the registry.
    fs::remove(File("system.reg"));
    ExchangeWineRegistry(WinePrecedence::WineFiles);
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\G", "v"), std::string("1", 2));
    EXPECT_NE(Find(Parse("system.reg"), u"Software\\G"), nullptr);
}

TEST_F(WineRegistrySync, ADamagedFileChangesNothing) {
    SetAt(HKEY_LOCAL_MACHINE, "Software\\E", "v", "1");
    ExchangeWineRegistry(WinePrecedence::Registry);
    // Both files are kept as they were, to be compared after the failed exchange.
    const std::string user = ReadText("user.reg");
    std::string system = ReadText("system.reg");
    // A good key with a good value stands before the broken line. The parser has passed them by
    // the time it fails, so taking over what was read so far would bring F into the registry.
    system += "\n[Software\\\\F]\n\"w\"=\"2\"\n\"broken\n";
    WriteText("system.reg", system);
    try {
        ExchangeWineRegistry(WinePrecedence::WineFiles);
        ADD_FAILURE() << "a damaged file was taken";
    } catch (const WineSyncError& error) {
        const std::string expected = "\"" + File("system.reg").string() + "\": line ";
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the message begins with the path of the file and the word "line".
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("a text without its closing \""), std::string::npos);
    }
    // The good part of the damaged file was not taken either.
    EXPECT_EQ(ReadAt(HKEY_LOCAL_MACHINE, "Software\\F", "w"), "<no key 2>");
    EXPECT_EQ(ReadText("system.reg"), system);
    // The undamaged file is untouched too, so the exchange does not stop halfway with one file
    // done and another not.
    EXPECT_EQ(ReadText("user.reg"), user);
}

}  // namespace
}  // namespace platform::registry::testing
