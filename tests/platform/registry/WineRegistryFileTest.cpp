// The reader and writer of Wine's registry files on fixtures in the form Wine writes.
#include "platform/registry/Registry.h"
#include "platform/registry/WineRegistryFile.h"
#include "tests/support/Utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::registry {
namespace {

using test_support::Utf16;

// Every form of the format in the canonical spelling Wine's server saves.
const char* const kFixture =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to REGISTRY\\\\Machine\n"
    "\n"
    "#arch=win32\n"
    "\n"
    "[Software\\\\Tavrin\\\\Mavrex\\\\Client] 1797394231\n"
    "#time=1dd8d136463e0a0\n"
    "@=\"default\"\n"
    "\"InstallDir\"=\"C:\\\\MORVANE\"\n"
    "\"Quote\\\"d\"=\"a \\\"b\\\" \\\\c\"\n"
    "\"Controls\"=\"tab\\tline\\nbell\\a\\1\\0012\"\n"
    "\"Wide\"=\"caf\\xe9 \\x20acA \\x00e9a\"\n"
    "\"Path\"=str(2):\"%SystemRoot%\\\\system32\"\n"
    "\"List\"=str(7):\"one\\0two\\0\"\n"
    "\"Count\"=dword:0000002a\n"
    "\"Empty\"=hex:\n"
    "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
    "  16,17,18,19,1a\n"
    "\"Odd\"=hex(1):41,00,42\n"
    "\"Typed\"=hex(100000):ff\n"
    "\n"
    "[Software\\\\Classes\\\\Wow6432Node\\\\AppId] 1797394224\n"
    "#time=1dd8d135fdd2c3a\n"
    "#class=\"Link \\\"class\\\"\"\n"
    "#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"
    "\n"
    "[Key \\[with\\] brackets] 0\n"
    "\n"
    "[Empty] 12\n";

// Parses the whole fixture once and checks the header, the keys in file order and each value in
// the form the registry uses.
TEST(WineRegistryFile, ReadsEveryFormOfTheFormat) {
    const WineRegistryFile file = ParseWineRegistry(kFixture);
    // The root keeps the doubled backslashes of the file, while the paths of keys are unescaped,
    // as the next checks show.
    EXPECT_EQ(file.relativeTo, "REGISTRY\\\\Machine");
    EXPECT_EQ(file.arch, "win32");
    ASSERT_EQ(file.keys.size(), 4u);

    const WineKey& client = file.keys[0];
    EXPECT_EQ(client.path, u"Software\\Tavrin\\Mavrex\\Client");
    EXPECT_EQ(client.modified, 1797394231u);
    // The time option is hexadecimal, whereas the number after the key's name is decimal.
    EXPECT_EQ(client.time, 0x1dd8d136463e0a0ull);
    EXPECT_FALSE(client.link);
    // Text is expected as UTF-16 bytes with the final NUL that the file leaves out, so List,
    // written with two \0, ends in two NULs and has 9 units. An octal escape takes at most three
    // digits: \0012 is the character 1 followed by "2". A hexadecimal one takes at most four:
    // \x00e9a is U+00E9 followed by "a". The number in hex(100000) is hexadecimal too, and the
    // three bytes of Odd stay as they are although its type is a string.
    const std::vector<WineValue> expected = {
        {u"", REG_SZ, Utf16(std::u16string(u"default") + u'\0')},
        {u"InstallDir", REG_SZ, Utf16(std::u16string(u"C:\\MORVANE") + u'\0')},
        {u"Quote\"d", REG_SZ, Utf16(std::u16string(u"a \"b\" \\c") + u'\0')},
        {u"Controls", REG_SZ, Utf16(std::u16string(u"tab\tline\nbell\a\001\0012") + u'\0')},
        {u"Wide", REG_SZ,
         Utf16(std::u16string(u"caf\u00e9 \u20acA \u00e9"
                              u"a") +
               u'\0')},
        {u"Path", REG_EXPAND_SZ, Utf16(std::u16string(u"%SystemRoot%\\system32") + u'\0')},
        {u"List", REG_MULTI_SZ, Utf16(std::u16string(u"one\0two\0\0", 9))},
        {u"Count", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {u"Empty", REG_BINARY, ""},
        {u"Blob", REG_BINARY,
         std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                     "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a",
                     27)},
        {u"Odd", REG_SZ, std::string("A\0B", 3)},
        {u"Typed", 0x100000, "\xff"},
    };
    EXPECT_EQ(client.values, expected);

    const WineKey& link = file.keys[1];
    EXPECT_TRUE(link.link);
    EXPECT_EQ(link.keyClass, u"Link \"class\"");
    EXPECT_EQ(file.keys[2].path, u"Key [with] brackets");
    // A key without values is still a key of its own, even as the last line of the file.
    EXPECT_TRUE(file.keys[3].values.empty());
}

TEST(WineRegistryFile, WritesBackWhatWineWroteByteForByte) {
    // This holds only if the parser keeps all that the writer needs: the order of keys and values,
    // both times, the class, the link mark and data that does not fit its type. The writer in turn
    // has to choose the same escapes and break long hex data at the same place.
    EXPECT_EQ(WriteWineRegistry(ParseWineRegistry(kFixture)), kFixture);
}

TEST(WineRegistryFile, ReadsWhatItWrites) {
    WineRegistryFile file;
    file.relativeTo = "REGISTRY\\\\User\\\\.Default";
    WineKey key;
    // The path mixes accented letters, a character that takes two UTF-16 units, and brackets,
    // which also delimit a key's line and so need an escape.
    key.path = u"Software\\\u00c9t\u00e9\\\U0001F600 [x]";
    key.modified = 5;
    // Each value is awkward to write. The "a" after U+00E9 is a hexadecimal digit, so a short \xe9
    // before it would be read as \xe9a. The text without a NUL must not gain one, the two-byte
    // dword must not grow to four, and 300 bytes have to be spread over several lines. The
    // surrogate without its partner has no UTF-8 form and must come back as the same unit.
    key.values = {
        {u"\u00e9\"\\", REG_SZ,
         Utf16(std::u16string(u"1\u00e9"
                              u"a\u20ac"
                              u"7\0018\x1b\x7f") +
               u'\0')},
        {u"no nul", REG_SZ, Utf16(u"abc")},
        {u"long", REG_BINARY, std::string(300, '\x5a')},
        {u"short dword", REG_DWORD, "\x01\x02"},
        {u"lone surrogate", REG_SZ,
         Utf16(std::u16string(u"\xd800"
                              u"1") +
               u'\0')},
        // Only text data drops its final NUL when written; a name keeps it.
        {std::u16string(u"nul at the end\0", 15), REG_SZ, Utf16(std::u16string(u"\0\0", 2))},
    };
    file.keys.push_back(key);
    const std::string text = WriteWineRegistry(file);
    for (char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "Wine's files are plain ASCII";
    const WineRegistryFile again = ParseWineRegistry(text);
    ASSERT_EQ(again.keys.size(), 1u);
    EXPECT_EQ(again.keys[0].path, key.path);
    EXPECT_EQ(again.keys[0].values, key.values);
    // Writing the parsed result again gives the same text, so repeated saves do not alter a file.
    EXPECT_EQ(WriteWineRegistry(again), text);
}

TEST(WineRegistryFile, AcceptsWhatWineAcceptsBeyondItsOwnSpelling) {
    // The lines end in CR LF, the key is indented and has no time, spaces surround the equals sign
    // and the commas, and the numbers have fewer digits than usual.
    const WineRegistryFile file = ParseWineRegistry(
        "WINE REGISTRY Version 2\r\n"
        "; a comment\r\n"
        "  [A\\\\B]\r\n"
        "\"s\"=str:\"x\"\r\n"
        "\"h\" = hex: 1 , 2,\\\r\n"
        "      ff\r\n"
        "\"d\"=dword:7\r\n"
        "#unknown option\r\n");
    ASSERT_EQ(file.keys.size(), 1u);
    const WineKey& key = file.keys[0];
    EXPECT_EQ(key.path, u"A\\B");
    // A key without a number after its name gets 0.
    EXPECT_EQ(key.modified, 0u);
    ASSERT_EQ(key.values.size(), 3u);
    EXPECT_EQ(key.values[0], (WineValue{u"s", REG_SZ, Utf16(std::u16string(u"x") + u'\0')}));
    // The single digits 1 and 2 become the bytes 01 and 02, and the data goes on after the
    // backslash at the end of the line.
    EXPECT_EQ(key.values[1].data, std::string("\x01\x02\xff", 3));
    EXPECT_EQ(key.values[2].data, std::string("\x07\0\0\0", 4));
    // An option the parser does not know stays with its key, word for word.
    EXPECT_EQ(key.otherOptions, std::vector<std::string>{"#unknown option"});
}

TEST(WineRegistryFile, NamesTheFirstBadLine) {
    const std::string head = "WINE REGISTRY Version 2\n[K] 1\n";
    // Several cases sit just past a rule: the dword has nine digits where eight fit, and the
    // doubled escaped backslash leaves an empty name between A and B. The bytes c3 alone and ed a0
    // 80 are both invalid UTF-8: the first lacks its second byte, the second spells a surrogate.
    const struct {
        std::string text;
        std::size_t line;
        std::string reason;
    } cases[] = {
        {"REGEDIT4\n", 1, "not a Wine registry file (no \"WINE REGISTRY Version 2\")"},
        {"", 1, "not a Wine registry file (no \"WINE REGISTRY Version 2\")"},
        {"WINE REGISTRY Version 2\n\"v\"=\"x\"\n", 2, "a value before the first key"},
        {head + "\"v\"=\"x\n", 3, "a text without its closing \""},
        {head + "\"v\"\"x\"\n", 3, "no \"=\" after the value's name"},
        {head + "\"v\"=\"x\" y\n", 3, "text after the value"},
        {head + "\"v\"=dword:xyz\n", 3, "a bad dword"},
        {head + "\"v\"=dword:123456789\n", 3, "a bad dword"},
        {head + "\"v\"=hex:1g\n", 3, "a bad separator in hex data"},
        {head + "\"v\"=hex:zz\n", 3, "a bad byte in hex data"},
        {head + "\"v\"=hex:01,\\\n", 3, "a bad continuation of hex data"},
        {head + "\"v\"=hex(zz):01\n", 3, "a bad value type"},
        {head + "\"v\"=word:1\n", 3, "a value of an unknown form"},
        {head + "x=1\n", 3, "not a key, a value, an option or a comment"},
        {head + "[A\\\\\\\\B]\n", 3, "an empty name in a key path"},
        {head + "[A\\\\]\n", 3, "an empty name in a key path"},
        {head + "[]\n", 3, "an empty name in a key path"},
        {head + "[A] x\n", 3, "text after the key that is not its time"},
        {head + "[" + std::string(256, 'n') + "]\n", 3, "a key name longer than 255 characters"},
        {head + "#time=12g\n", 3, "a bad time"},
        {head + "\"v\"=\"\xff\"\n", 3, "a byte that is not UTF-8"},
        {head + "\"v\"=\"\xc3\"\n", 3, "a byte that is not UTF-8"},
        {head + "\"v\"=\"\xed\xa0\x80\"\n", 3, "a byte that is not UTF-8"},
        {head + "\"v\"=\"\\", 3, "a \"\\\" at the end of a line"},
    };
    for (const auto& bad : cases) {
        try {
            ParseWineRegistry(bad.text);
            // Reached only when the parser did not throw, so a line it accepts by mistake fails
            // with its text shown.
            ADD_FAILURE() << "accepted: " << bad.text;
        } catch (const WineRegistryError& error) {
            EXPECT_EQ(error.Line(), bad.line) << bad.text;
            EXPECT_EQ(error.Reason(), bad.reason) << bad.text;
        }
    }
}

TEST(WineRegistryFile, RefusesKeysNestedPastTheRegistrysDepth) {
    std::string path = "a";
    // The loop adds kMaxKeyDepth names to the first one, which makes one too many.
    for (std::size_t i = 1; i < kMaxKeyDepth + 1; ++i) path += "\\\\a";
    EXPECT_THROW(ParseWineRegistry("WINE REGISTRY Version 2\n[" + path + "]\n"), WineRegistryError);
    // Each added name is three characters in the file, two backslashes and an "a". Cutting three
    // leaves exactly kMaxKeyDepth names, which must be accepted.
    path.resize(path.size() - 3);
    EXPECT_NO_THROW(ParseWineRegistry("WINE REGISTRY Version 2\n[" + path + "]\n"));
}

TEST(WineRegistryFile, RefusesValuesPastOneMebibyte) {
    std::string hex;
    // The loop runs up to and including the limit, so the data is one byte too long.
    for (std::size_t i = 0; i <= kMaxValueDataSize; ++i) hex += "00,";
    // Drops the last comma, so that the data is well formed and its size is the one thing wrong
    // with it.
    hex.pop_back();
    EXPECT_THROW(ParseWineRegistry("WINE REGISTRY Version 2\n[K]\n\"v\"=hex:" + hex + "\n"), WineRegistryError);
}

}  // namespace
}  // namespace platform::registry
