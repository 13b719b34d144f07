// The indented .cfg format, whose keys are the first words of a line.
#include "config/CfgFile.h"

#include <gtest/gtest.h>

namespace config {
namespace {

// The index is rebuilt once after the last line is appended, before the lookups and edits of the
// tests run on the file.
CfgFile Make(const std::vector<std::string>& lines) {
    CfgFile file;
    for (const std::string& line : lines) file.Append(line);
    file.RebuildIndex();
    return file;
}

// GetValue signals a missing key by returning None(), not by an empty value. Turning that into
// nullopt lets the tests tell a key with an empty value from no key at all.
std::optional<std::string> Get(CfgFile& file, std::string_view section, std::string_view key) {
    std::string value;
    if (file.GetValue(section, key, value) == file.None()) return std::nullopt;
    return value;
}

TEST(CfgFile, LineFormat) {
    const CfgFile file;
    EXPECT_TRUE(file.IsSectionLine("Section name  "));
    EXPECT_EQ(file.SectionNameOf("Section name \t"), "Section name");
    EXPECT_FALSE(file.IsSectionLine(" indented"));
    EXPECT_FALSE(file.IsSectionLine(""));
    EXPECT_TRUE(file.IsKeyLine("\tkey value"));
    EXPECT_FALSE(file.IsKeyLine(" \t "));
    EXPECT_FALSE(file.IsKeyLine("key value"));
    EXPECT_EQ(file.KeyNameOf("   key  more words "), "key");
    EXPECT_EQ(file.ValueOf("   key  more words "), "more words");
    EXPECT_EQ(file.MakeSectionLine("Sec"), "Sec");
    EXPECT_EQ(file.MakeKeyLine("two words", "v"), "\ttwo words v");
}

TEST(CfgFile, KeyArgumentDecidesHowManyWordsMatch) {
    CfgFile file = Make({"Net", "\tbind  tcp   on", "\tport 80"});
    // The key argument is one word, so the value is the rest of the line, with its inner spacing
    // kept.
    EXPECT_EQ(Get(file, "net", "bind"), "tcp   on");
    EXPECT_EQ(Get(file, "net", "BIND tcp"), "on");
    // The argument uses up the whole line: the key is found and its value is empty.
    EXPECT_EQ(Get(file, "net", "bind tcp on"), "");
    // Spacing in the file is free, but the argument's words must be parted by one space: two
    // spaces do not match, although the line itself has two there.
    EXPECT_EQ(Get(file, "net", "bind  tcp"), std::nullopt);
    EXPECT_EQ(Get(file, "net", "bind tcp on x"), std::nullopt);
    // Between operations one word is the key.
    EXPECT_EQ(file.KeyNameOf("\tbind tcp on"), "bind");
}

TEST(CfgFile, SetAndDeleteMatchTheKeyWords) {
    CfgFile file = Make({"Net", "\tbind tcp on", "\tbind udp off", "Other", "\tx 1"});
    // Both "bind" lines share their first word; the second word makes this change the udp line and
    // leave the tcp line alone.
    file.SetValue("net", "bind udp", "on");
    file.SetValue("net", "port", "80");
    // A section that does not exist yet goes to the end, after an empty line, whereas the new
    // "port" key above joins the end of its existing section.
    file.SetValue("New", "a b", "c");
    EXPECT_EQ(std::vector<std::string>(file.Head(), file.None()),
              (std::vector<std::string>{"Net", "\tbind tcp on", "\tbind udp on", "\tport 80", "Other", "\tx 1", "",
                                        "New", "\ta b c"}));
    EXPECT_EQ(file.DeleteEntries("net", std::string_view("bind tcp")), 1);
    // The empty line before "New" belongs to the section above it.
    EXPECT_EQ(file.DeleteEntries("other", std::nullopt), 3);
    EXPECT_EQ(std::vector<std::string>(file.Head(), file.None()),
              (std::vector<std::string>{"Net", "\tbind udp on", "\tport 80", "New", "\ta b c"}));
}

}  // namespace
}  // namespace config
