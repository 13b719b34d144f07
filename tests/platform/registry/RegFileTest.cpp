// .reg files, REGEDIT4 and version 5: what import takes and refuses, what export writes, and
// round trips.
#include "RegistryFixture.h"
#include "platform/registry/RegistryAccess.h"

#include "platform/registry/RegFile.h"
#include "tests/support/Utf16.h"

#include <sstream>

namespace platform::registry::testing {
namespace {

using RegFile = RegistryFixture;

// An empty key exports the whole registry, which lets tests compare its complete state as one
// string.
std::string Export(std::string_view key = "", RegFileFormat format = RegFileFormat::Regedit4) {
    std::ostringstream out;
    ExportRegFile(out, key, {}, format);
    return out.str();
}

// A file as later regedit writes it: UTF-16LE after its byte-order mark.
std::string Utf16File(std::u16string_view text) { return "\xff\xfe" + test_support::Utf16(text); }

// Joins lines with CR LF, as regedit writes them.
std::string Crlf(std::initializer_list<std::string> lines) {
    std::string text;
    // The last line gets its line end too, so an empty string at the end of the list stands for a
    // closing blank line.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// line counts from 1, and reason is only a part of the message that the error must contain.
struct BadLine {
    std::string text;
    std::size_t line;
    std::string reason;
};

class RegFileBadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(RegFileBadLines, NameTheFirstBadLine) {
    try {
        ParseRegFile(GetParam().text);
        // Reached only if the parser takes the text; an exception of another type is not caught
        // here and fails the test as well.
        FAIL() << "accepted";
    } catch (const RegFileError& error) {
        EXPECT_EQ(error.Line(), GetParam().line);
        EXPECT_NE(error.Reason().find(GetParam().reason), std::string::npos) << error.Reason();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegFileBadLines,
    ::testing::Values(
        BadLine{"REGEDIT5\n", 1, "REGEDIT4"}, BadLine{"", 1, "REGEDIT4"},
        BadLine{"Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\\xe4\xb8\xad]\n", 3,
                "U+4E2D is not in code page 1252"},
        BadLine{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\a]\n\"v\"=\xff\n", 3, "not UTF-8"},
        BadLine{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex(2):41,00,00\n", 3,
                "UTF-16 string data"},
        BadLine{"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex(7):2d,4e,00,00\n", 3,
                "UTF-16 string data"},
        BadLine{"REGEDIT4\n\"a\"=\"b\"\n", 2, "before the first [key]"},
        BadLine{"REGEDIT4\n[HKEY_USERS\\x]\n", 2, "unknown root key \"HKEY_USERS\""},
        BadLine{"REGEDIT4\n[HKLM\\x]\n", 2, "unknown root key"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a\\\\b]\n", 2, "empty key name"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a\n", 2, "must end with"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=\"open\n", 3, "closing quote"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=\"a\\n\"\n", 3, "backslash"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=\"a\" x\n", 3, "after the closing quote"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=dword:123456789\n", 3, "dword:"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=dword:12g4\n", 3, "dword:"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=hex:01,2x\n", 3, "hex data"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=hex:01,\n", 3, "ends with a comma"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=hex(z):01\n", 3, "hex(n):"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=hex:01,\\\n  02,\\\n  zz\n", 5, "hex data"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=hex:01,\\\n", 3, "ends inside"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\n\"v\"=-\n", 3, "value data must be"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\a]\nv=1\n", 3, "neither"},
        BadLine{"REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 2, "longer than 255"}));

TEST_F(RegFile, ABadLineLeavesTheRegistryUnchanged) {
    const std::string before = Export();
    // The parser throws before there is a result to import, so neither the key New nor the good
    // value "a" ahead of the bad line may reach the registry.
    EXPECT_THROW(ParseRegFile("REGEDIT4\n[HKEY_LOCAL_MACHINE\\New]\n\"a\"=\"1\"\n\"b\"=bad\n"), RegFileError);
    EXPECT_EQ(Export(), before);
}

TEST_F(RegFile, ImportTakesWhatRegeditWrites) {
    // Covers what regedit's format allows: comments, blank lines, indented lines, escaped quotes
    // and backslashes, data continued over two lines and a root key in lower case.
    const std::string file =
        Crlf({"REGEDIT4", "", "; a comment", "[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\MVXIP]",
              "\"MapServerAddress\"=dword:0501a8c0", "@=\"C:\\\\Mavrex \\\"quoted\\\"\"",
              "  \"Path\"=hex(2):25,77,69,6e,64,69,72,25,00", "\"Blob\"=hex:00,01,\\", "  02,ff", "",
              "[hkey_classes_root\\.mvx]", "@=\"\""});
    const RegFileCounts counts = ImportRegFile(ParseRegFile(file));
    EXPECT_EQ(counts.keys, 2u);
    // The two default values, written as @, count like named ones, and Blob is one value although
    // it takes two lines: three named and two default make 5.
    EXPECT_EQ(counts.values, 5u);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tavrin\\Mavrex\\MVXIP", 0, KEY_READ, &key), 0u);
    DWORD type = 0;
    // A dword is written as a number but stored with its low byte first, so 0501a8c0 becomes the
    // bytes c0 a8 01 05.
    EXPECT_EQ(Read(key, "MapServerAddress", &type), std::string("\xc0\xa8\x01\x05", 4));
    EXPECT_EQ(type, REG_DWORD);
    // The 18 characters left after the escapes are undone are stored with a NUL, 19 bytes in all.
    EXPECT_EQ(Read(key, ""), std::string("C:\\Mavrex \"quoted\"\0", 19));
    EXPECT_EQ(Read(key, "path", &type), std::string("%windir%\0", 9));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    EXPECT_EQ(Read(key, "BLOB"), std::string("\x00\x01\x02\xff", 4));
    // HKEY_CLASSES_ROOT is a view of Software\\Classes below HKEY_LOCAL_MACHINE, so the key
    // written through one is found through the other.
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Classes\\.mvx", 0, KEY_READ, &key), 0u);
    // An empty string is not empty data: its terminating NUL is stored.
    EXPECT_EQ(Read(key, ""), std::string(1, '\0'));
}

// Version 5 as later Windows and Wine's regedit write it: the file in UTF-16LE, string data
// in hex(2) and hex(7) in UTF-16 too; the registry keeps code page 1252.
TEST_F(RegFile, ImportTakesWhatLaterRegeditWrites) {
    const std::string file = Utf16File(
        u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Caf\u00e9]\r\n"
        u"\"Name\"=\"na\u00efve \u20ac\"\r\n"
        u"\"Path\"=hex(2):25,00,57,00,49,00,4e,00,44,00,49,00,52,00,25,00,00,00\r\n"
        u"\"List\"=hex(7):61,00,00,00,ac,20,00,00,00,00\r\n\"N\"=dword:00000010\r\n\"B\"=hex:01,02\r\n");
    const RegFileCounts counts = ImportRegFile(ParseRegFile(file));
    EXPECT_EQ(counts.values, 5u);
    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Caf\xe9", 0, KEY_READ, &key), 0u);
    DWORD type = 0;
    // Each character becomes one byte, the euro sign 0x80, so seven characters and the NUL make 8.
    EXPECT_EQ(Read(key, "Name", &type), std::string("na\xefve \x80\0", 8));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(Read(key, "Path", &type), std::string("%WINDIR%\0", 9));
    EXPECT_EQ(type, REG_EXPAND_SZ);
    // Five UTF-16 units become five bytes. The NUL after each string and the one that ends the
    // list must all survive, or the list would lose its end.
    EXPECT_EQ(Read(key, "List", &type), std::string("a\0\x80\0\0", 5));
    EXPECT_EQ(type, REG_MULTI_SZ);
    // Plain hex data is binary and keeps its bytes; only the string types are converted.
    EXPECT_EQ(Read(key, "B"), std::string("\x01\x02", 2));
    // UTF-8, with or without its byte-order mark, is read the same way.
    for (const std::string& utf8 : {std::string("\xef\xbb\xbf"), std::string()}) {
        const auto keys =
            ParseRegFile(utf8 + "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Caf\xc3\xa9]\n");
        ASSERT_EQ(keys.size(), 1u);
        // The root key is not part of names, and the two UTF-8 bytes c3 a9 have become the single
        // byte e9 of code page 1252.
        EXPECT_EQ(keys[0].names, std::vector<std::string>{"Caf\xe9"});
    }
}

TEST_F(RegFile, ExportWritesRegeditFormat) {
    const HKEY key = Create(HKEY_CURRENT_USER, "Software\\A");
    SetString(key, "", "x \"y\" \\z");
    // Low byte first, these four bytes are the number 12345678 of the expected text.
    const BYTE number[4] = {0x78, 0x56, 0x34, 0x12};
    ASSERT_EQ(RegSetValueEx(key, "n", REG_DWORD, number, 4), 0u);
    // With two bytes instead of four this is no complete number, so export must fall back to
    // hex(4) to keep type and length.
    ASSERT_EQ(RegSetValueEx(key, "short", REG_DWORD, number, 2), 0u);
    // A quoted string has to stay on one line, so text with a line break is written as bytes, its
    // NUL included.
    ASSERT_EQ(RegSetValueEx(key, "two lines", REG_SZ, reinterpret_cast<const BYTE*>("a\nb"), 4), 0u);
    std::string bytes;
    // Thirty bytes are enough to force a continued line. The name and "hex:" take 8 characters and
    // 23 bytes with their commas 69, so with the backslash the first line is 78 long and 7 bytes
    // move to the next.
    for (int i = 0; i < 30; ++i) bytes += static_cast<char>(i);
    ASSERT_EQ(RegSetValueEx(key, "b", REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()), 30), 0u);
    EXPECT_EQ(RegCloseKey(Create(key, "Sub")), 0u);
    // The argument may use the short root name and any case, but the file gets the full root name
    // and the stored spelling. Values come in the order they were set, so "b" stands last.
    EXPECT_EQ(Export("hkcu\\SOFTWARE\\a"),
              Crlf({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\A]", "@=\"x \\\"y\\\" \\\\z\"",
                    "\"n\"=dword:12345678", "\"short\"=hex(4):78,56", "\"two lines\"=hex(1):61,0a,62,00",
                    "\"b\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\",
                    "  17,18,19,1a,1b,1c,1d", "", "[HKEY_CURRENT_USER\\Software\\A\\Sub]", ""}));
    EXPECT_THROW(Export("HKEY_CURRENT_USER\\Software\\Missing"), StoreError);
}

TEST_F(RegFile, NamesWithALineBreakAreRefusedWhenWritten) {
    HKEY key = 0;
    // A name has to fit on one line of a .reg file. The key is tried with a CR and the value below
    // with an LF, as either would break the line.
    EXPECT_EQ(
        RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\rB", "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &key, nullptr),
        kernel::ERROR_INVALID_PARAMETER);
    const HKEY good = Create(HKEY_CURRENT_USER, "Software\\A");
    EXPECT_EQ(RegSetValueEx(good, "v\nw", REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
              kernel::ERROR_INVALID_PARAMETER);
}

TEST_F(RegFile, ExportLeavesOutWhatTheFormatCannotHoldAndWritesTheRest) {
    const HKEY key = Create(HKEY_CURRENT_USER, "Software\\A");
    SetString(key, "kept", "1");
    // Made by another program, straight in the store.
    RegistryStore& store = CurrentStore();
    // The registry functions refuse such names, so the store is written to directly to get them
    // in.
    store.InTransaction(true, [&] {
        const KeyId user = *PredefinedKey(store, HKEY_CURRENT_USER, false);
        const KeyId a = *store.FindChild(*store.FindChild(user, "Software"), "A");
        store.InsertKey(a, "bad\rname", "");
        store.SetValue(a, "bad\nvalue", REG_SZ, std::string_view("x\0", 2));
    });
    std::ostringstream text;
    const RegFileCounts counts = ExportRegFile(text, "HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(text.str(), Crlf({"REGEDIT4", "", "[HKEY_CURRENT_USER\\Software\\A]", "\"kept\"=\"1\"", ""}));
    // Each name left out is reported, the key's value before its subkey, while the value "kept" is
    // still written.
    ASSERT_EQ(counts.skipped.size(), 2u);
    EXPECT_NE(counts.skipped[0].find("a value of \"HKEY_CURRENT_USER\\Software\\A\""), std::string::npos);
    EXPECT_NE(counts.skipped[1].find("the key"), std::string::npos);
}

TEST_F(RegFile, ExportThenImportReproducesTheRegistry) {
    // The brackets in the name test that the parser does not end the key at the first "]", and the
    // byte e9 lies outside ASCII.
    const HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\M\xe9lange\\]odd[");
    SetString(key, "quote\"back\\slash", "\xff\x01 text");
    ASSERT_EQ(RegSetValueEx(key, "none", REG_NONE, nullptr, 0), 0u);
    // A NUL in the middle, and below a string stored without any NUL, do not fit the quoted form,
    // which implies exactly one NUL at the end. Both must come back with the same bytes.
    ASSERT_EQ(RegSetValueEx(key, "nul inside", REG_SZ, reinterpret_cast<const BYTE*>("a\0b"), 4), 0u);
    ASSERT_EQ(RegSetValueEx(key, "no nul", REG_SZ, reinterpret_cast<const BYTE*>("ab"), 2), 0u);
    const std::string big(5000, '\x5a');
    ASSERT_EQ(RegSetValueEx(key, "big", 0x20000, reinterpret_cast<const BYTE*>(big.data()), 5000), 0u);
    // A key without values has to survive too, although only its header line stands for it.
    EXPECT_EQ(RegCloseKey(Create(HKEY_CURRENT_USER, "Empty\\Tree")), 0u);
    const std::string exported = Export();

    OpenMachine(kernel::WindowsFlavor::Win95);
    CloseRegistry();
    // The registry is closed before its directory is removed, and the machine is then opened anew,
    // so the import cannot find the keys made above still in place.
    std::filesystem::remove_all(MachineDir());
    OpenMachine(kernel::WindowsFlavor::Win95);
    ImportRegFile(ParseRegFile(exported));
    // Exporting again and comparing the whole text covers names, types, data and order at once.
    EXPECT_EQ(Export(), exported);

    // The same registry through version 5: a UTF-16 file that reads back as it was.
    const std::string unicode = Export("", RegFileFormat::Regedit5);
    EXPECT_TRUE(unicode.starts_with(Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n")))
        << unicode.substr(0, 80);
    EXPECT_NE(unicode.find(test_support::Utf16(u"[HKEY_LOCAL_MACHINE\\Software\\M\u00e9lange")), std::string::npos);
    CloseRegistry();
    std::filesystem::remove_all(MachineDir());
    OpenMachine(kernel::WindowsFlavor::Win95);
    ImportRegFile(ParseRegFile(unicode));
    // The result is compared in the REGEDIT4 form with the first export, so the version 5 file
    // must have carried exactly the same registry.
    EXPECT_EQ(Export(), exported);
}

}  // namespace
}  // namespace platform::registry::testing
