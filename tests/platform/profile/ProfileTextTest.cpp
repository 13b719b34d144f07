// Reading and editing INI bytes as the system's profile functions do.
#include "platform/profile/ProfileText.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform::profile {
namespace {

// An absent value means that the key is not found, which differs from an empty string: "k=" has a
// value of no characters, a line "k" has none.
struct ReadCase {
    const char* name;
    std::string bytes;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

class ProfileTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileTextRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(ProfileText(c.bytes).GetValue(c.section, c.key), c.value);
}

// Only the first section of a name is searched, even if the key stands in a later one, and [S]
// counts as a repeat of [s]. Quotes go as one matching pair, so ""x"" keeps its inner pair. The
// binary case gives its length, 4 + 2 + 5 = 11 bytes, because a NUL would otherwise end the
// string, and its literal is split after \xff because the b would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextRead,
    ::testing::Values(ReadCase{"Plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
                      ReadCase{"NamesWithoutCase", "[Boot]\r\nShell=x\r\n", "BOOT", "shell", "x"},
                      ReadCase{"BlanksAroundTrimmed", "  [ s ] \r\n  k  =  a b  \r\n", "s", "k", "a b"},
                      ReadCase{"DoubleQuotesRemoved", "[s]\nk=\" a \"\n", "s", "k", " a "},
                      ReadCase{"SingleQuotesRemoved", "[s]\nk='x'\n", "s", "k", "x"},
                      ReadCase{"OnePairOnly", "[s]\nk=\"\"x\"\"\n", "s", "k", "\"x\""},
                      ReadCase{"UnmatchedQuoteKept", "[s]\nk=x\"\n", "s", "k", "x\""},
                      ReadCase{"EmptyValue", "[s]\nk=\n", "s", "k", ""},
                      ReadCase{"FirstKeyWins", "[s]\nk=1\nk=2\n", "s", "k", "1"},
                      ReadCase{"FirstSectionOnly", "[s]\na=1\n[t]\n[s]\nk=2\n", "s", "k", std::nullopt},
                      ReadCase{"LaterSectionDifferingInCaseIsNotRead", "[s]\na=1\n[S]\nk=2\n", "s", "k", std::nullopt},
                      ReadCase{"CommentIsNoKey", "[s]\n;k=1\n", "s", ";k", std::nullopt},
                      ReadCase{"LineWithoutEqualsHasNoValue", "[s]\nk\n", "s", "k", std::nullopt},
                      ReadCase{"KeyBeforeAnySection", "k=1\n[s]\n", "s", "k", std::nullopt},
                      ReadCase{"CrOnlyLineEnds", "[s]\rk=v\r", "s", "k", "v"},
                      ReadCase{"NoFinalLineEnd", "[s]\r\nk=v", "s", "k", "v"},
                      ReadCase{"SectionWithoutBracketIsNoSection", "[s\nk=v\n", "s", "k", std::nullopt},
                      ReadCase{"BinaryBytesInValue",
                               std::string("[s]\nk=a\0\xff"
                                           "b\n",
                                           11),
                               "s", "k",
                               std::string("a\0\xff"
                                           "b",
                                           4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileText, KeyNamesAreThoseOfTheFirstSectionInFileOrder) {
    // "plain" has no equals sign yet counts as a key name, although GetValue finds no value for
    // it. The comment and the blank line give no name, and z is left out because its section
    // repeats the name of the first. SectionNames does not merge: s and S are both listed as
    // spelled.
    const ProfileText text("[s]\nb=1\n;c=3\na=2\nplain\n\n[t]\nx=1\n[S]\nz=1\n");
    EXPECT_EQ(text.KeyNames("S"), (std::vector<std::string>{"b", "a", "plain"}));
    EXPECT_EQ(text.SectionNames(), (std::vector<std::string>{"s", "t", "S"}));
    EXPECT_TRUE(text.KeyNames("missing").empty());
}

TEST(ProfileText, ReadsAfterAnEditSeeIt) {
    // One object is read and edited in turn, so whatever a lookup remembers must follow each kind
    // of edit: a replaced value, a new section, a deleted key and a deleted section.
    ProfileText text("[s]\nk=1\n");
    EXPECT_EQ(text.GetValue("s", "k"), "1");
    text.SetValue("s", "k", "2");
    EXPECT_EQ(text.GetValue("S", "K"), "2");
    text.SetValue("t", "n", "3");
    EXPECT_EQ(text.GetValue("t", "n"), "3");
    text.DeleteKey("s", "k");
    EXPECT_EQ(text.GetValue("s", "k"), std::nullopt);
    text.DeleteSection("t");
    EXPECT_EQ(text.GetValue("t", "n"), std::nullopt);
}

// changed is what the edit itself must return. Where it is false, before and after hold the same
// bytes.
struct EditCase {
    const char* name;
    std::string before;
    std::function<bool(ProfileText&)> edit;
    std::string after;
    bool changed = true;
};

class ProfileTextEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ProfileTextEdit, ChangesOnlyTheLinesConcerned) {
    const EditCase& c = GetParam();
    ProfileText text(c.before);
    // The edit has to run before Bytes is asked, as it works on the text object in place.
    EXPECT_EQ(c.edit(text), c.changed);
    EXPECT_EQ(text.Bytes(), c.after);
}

bool Set(ProfileText& t, const char* s, const char* k, const char* v) { return t.SetValue(s, k, v); }

// A replaced line is written anew as Key=new, with the file's spelling of the key but without its
// blanks. A new key goes below the last line that is not blank, comments included, so the blank
// line before [t] still separates the sections. Added lines end as the file's own do, with CR LF,
// LF or CR. Deleting reaches further than reading: DeleteKey clears the key from both [s] sections
// but not from [t], and DeleteSection also takes [S], each with its comments and blank lines up to
// the next header.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTextEdit,
    ::testing::Values(
        EditCase{"ReplaceKeepsKeySpelling", "; top\r\n[s]\r\n  Key = old \r\nz=1\r\n",
                 [](ProfileText& t) { return Set(t, "S", "KEY", "new"); }, "; top\r\n[s]\r\nKey=new\r\nz=1\r\n"},
        EditCase{"SameValueWritesNothing", "[s]\r\nk=v\r\n", [](ProfileText& t) { return Set(t, "s", "k", "v"); },
                 "[s]\r\nk=v\r\n", false},
        EditCase{"NewKeyAfterLastFilledLine", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\n",
                 [](ProfileText& t) { return Set(t, "s", "b", "2"); }, "[s]\r\na=1\r\n; note\r\nb=2\r\n\r\n[t]\r\n"},
        EditCase{"NewKeyInEmptySection", "[s]\r\n[t]\r\n", [](ProfileText& t) { return Set(t, "s", "k", "v"); },
                 "[s]\r\nk=v\r\n[t]\r\n"},
        EditCase{"NewSectionAfterBlankLine", "[s]\r\na=1\r\n", [](ProfileText& t) { return Set(t, "t", "k", "v"); },
                 "[s]\r\na=1\r\n\r\n[t]\r\nk=v\r\n"},
        EditCase{"NewSectionInEmptyFile", "", [](ProfileText& t) { return Set(t, "t", "k", "v"); }, "[t]\r\nk=v\r\n"},
        EditCase{"NoFinalLineEndGetsOne", "[s]\na=1", [](ProfileText& t) { return Set(t, "s", "b", "2"); },
                 "[s]\na=1\nb=2\n"},
        EditCase{"FileLineEndsKept", "[s]\ra=1\r", [](ProfileText& t) { return Set(t, "t", "k", "v"); },
                 "[s]\ra=1\r\r[t]\rk=v\r"},
        EditCase{"OtherBytesUntouched", std::string("\xff\x01junk\n[s]\nk=1\n\0tail\n", 21),
                 [](ProfileText& t) { return Set(t, "s", "k", "2"); },
                 std::string("\xff\x01junk\n[s]\nk=2\n\0tail\n", 21)},
        EditCase{"DeleteKeyEverywhereInSection", "[s]\na=1\nk=1\n[t]\nk=0\n[s]\nk=2\n",
                 [](ProfileText& t) { return t.DeleteKey("s", "K"); }, "[s]\na=1\n[t]\nk=0\n[s]\n"},
        EditCase{"DeleteMissingKey", "[s]\na=1\n", [](ProfileText& t) { return t.DeleteKey("s", "b"); }, "[s]\na=1\n",
                 false},
        EditCase{"DeleteSectionWithAllItsLines", "[a]\nx=1\n[s]\nk=1\n; c\n\n[b]\ny=1\n[S]\nz=1",
                 [](ProfileText& t) { return t.DeleteSection("s"); }, "[a]\nx=1\n[b]\ny=1\n"},
        EditCase{"DeleteMissingSection", "[a]\n", [](ProfileText& t) { return t.DeleteSection("s"); }, "[a]\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::profile
