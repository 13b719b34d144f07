// GetPrivateProfileStringA and its kin on files of the machine.
#include "platform/profile/ProfileFunctions.h"

#include "tests/platform/profile/ProfileMachine.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>

namespace platform::profile::test {
namespace {

// Get hands the call a buffer of exactly size bytes and returns only as many as the function
// counted, so the terminating NUL never shows in a result.
class ProfileFunctions : public ProfileMachine {
protected:
    std::string Get(const char* section, const char* key, const char* defaultValue, const char* file,
                    std::uint32_t size = 256) {
        // The '#' fill tells bytes the call left alone from NULs it wrote itself.
        std::string buffer(size, '#');
        const std::uint32_t length = GetPrivateProfileStringA(section, key, defaultValue, buffer.data(), size, file);
        lastLength_ = length;
        return buffer.substr(0, length);
    }
    std::uint32_t lastLength_ = 0;
};

TEST_F(ProfileFunctions, BareNameLiesInTheWindowsDirectory) {
    // A name with neither directory nor drive is placed in the Windows directory; "sub\\app.ini"
    // has a backslash and "C:app.ini" a drive, so both come back as given.
    EXPECT_EQ(ProfilePath("app.ini"), "C:\\WINDOWS\\app.ini");
    EXPECT_EQ(ProfilePath("sub\\app.ini"), "sub\\app.ini");
    EXPECT_EQ(ProfilePath("C:app.ini"), "C:app.ini");
    // The host file is spelled App.INI, so both reads below must find it without regard to case,
    // whether by bare name or by full path.
    WriteHostFile(Windows("App.INI"), "[s]\r\nk=windows\r\n");
    EXPECT_EQ(Get("s", "k", "d", "app.ini"), "windows");
    EXPECT_EQ(Get("s", "k", "d", "C:\\WINDOWS\\APP.ini"), "windows");
}

TEST_F(ProfileFunctions, MissingFileSectionOrKeyGivesTheDefaultWithoutTrailingBlanks) {
    WriteHostFile(C("a.ini"), "[s]\r\nk=v\r\n");
    EXPECT_EQ(Get("s", "k", "d", "C:\\missing.ini"), "d");
    // Blanks are cut only at the end of the default: "d  " gives "d", while "  d" below keeps its
    // two leading ones. A null default reads as an empty string.
    EXPECT_EQ(Get("t", "k", "d  ", "C:\\a.ini"), "d");
    EXPECT_EQ(Get("s", "x", "  d", "C:\\a.ini"), "  d");
    EXPECT_EQ(Get("s", "x", nullptr, "C:\\a.ini"), "");
}

TEST_F(ProfileFunctions, ValueThatDoesNotFitIsCut) {
    WriteHostFile(C("a.ini"), "[s]\r\nk=abcdef\r\n");
    std::string buffer(4, '#');
    // Of the four bytes one is kept for the NUL, so three characters fit and the count is size -
    // 1. A size of 0 leaves no room even for the NUL, and the count is 0.
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer.data(), 4, "C:\\a.ini"), 3u);
    EXPECT_EQ(buffer, std::string("abc\0", 4));
    EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer.data(), 0, "C:\\a.ini"), 0u);
}

TEST_F(ProfileFunctions, NullKeyListsKeysEndingInTwoNuls) {
    WriteHostFile(C("a.ini"), "[s]\r\none=1\r\ntwo=2\r\n");
    std::string buffer(32, '#');
    // The count takes in the NUL after each name but not the one that ends the list: "one\0two\0"
    // is 8 bytes, and the ninth byte must be written as well.
    EXPECT_EQ(GetPrivateProfileStringA("s", nullptr, "", buffer.data(), 32, "C:\\a.ini"), 8u);
    EXPECT_EQ(buffer.substr(0, 9), std::string("one\0two\0\0", 9));
    // Cut short, the list still ends in two NULs and the length is size - 2.
    EXPECT_EQ(GetPrivateProfileStringA("s", nullptr, "", buffer.data(), 6, "C:\\a.ini"), 4u);
    // "one" and its NUL fill the four counted bytes and the last two places become NULs, so no
    // part of "two" is left.
    EXPECT_EQ(buffer.substr(0, 6), std::string("one\0\0\0", 6));
    // A null section lists the section names in the same form: "s" and its NUL make 2.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), 32, "C:\\a.ini"), 2u);
    EXPECT_EQ(buffer.substr(0, 3), std::string("s\0\0", 3));
}

TEST_F(ProfileFunctions, WriteCreatesFileAndSection) {
    EXPECT_TRUE(WritePrivateProfileStringA("Sec", "key", "value", "C:\\new.ini"));
    EXPECT_EQ(ReadHostFile(C("new.ini")), "[Sec]\r\nkey=value\r\n");
    // "sec" finds the section written as [Sec], so the key joins it and the header keeps its first
    // spelling.
    EXPECT_TRUE(WritePrivateProfileStringA("sec", "other", "2", "C:\\new.ini"));
    EXPECT_EQ(ReadHostFile(C("new.ini")), "[Sec]\r\nkey=value\r\nother=2\r\n");
    // A change puts a new file in place of the old one, so no dot-named helper file may stay
    // behind in the directory.
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

TEST_F(ProfileFunctions, NullValueDeletesKeyAndNullKeyDeletesSection) {
    WriteHostFile(C("a.ini"), "[s]\r\nk=1\r\nj=2\r\n\r\n[t]\r\nx=1\r\n");
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, "C:\\a.ini"));
    EXPECT_EQ(ReadHostFile(C("a.ini")), "[s]\r\nj=2\r\n\r\n[t]\r\nx=1\r\n");
    // The section goes together with the blank line before [t], so the file then starts at the
    // next header.
    EXPECT_TRUE(WritePrivateProfileStringA("S", nullptr, nullptr, "C:\\a.ini"));
    EXPECT_EQ(ReadHostFile(C("a.ini")), "[t]\r\nx=1\r\n");
}

TEST_F(ProfileFunctions, DeletingFromAMissingFileCreatesNothing) {
    // Deleting what does not exist counts as success, and it must not create an empty file on the
    // way.
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", nullptr, "C:\\none.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("s", nullptr, nullptr, "C:\\none.ini"));
    EXPECT_FALSE(std::filesystem::exists(C("none.ini")));
}

TEST_F(ProfileFunctions, FailedWritesLeaveTheFileAsItWas) {
    WriteHostFile(C("ro.ini"), "[s]\r\nk=1\r\n");
    MakeReadOnly(C("ro.ini"));
    std::filesystem::create_directories(C("dir.ini"));
    WriteHostFile(C("busy.ini"), "[s]\r\nk=1\r\n");
    // This open descriptor is what makes busy.ini refuse the change, so it has to stay open until
    // all four writes have been tried.
    const int held = ::open(C("busy.ini").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);

    // The host lets a file without write permission be replaced as long as its directory is
    // writable, so this refusal has to come from looking at the file's own mode.
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", "C:\\ro.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", "C:\\dir.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", "C:\\busy.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("s", "k", "2", "C:\\nodir\\a.ini"));
    ::close(held);

    EXPECT_EQ(ReadHostFile(C("ro.ini")), "[s]\r\nk=1\r\n");
    EXPECT_EQ(ReadHostFile(C("busy.ini")), "[s]\r\nk=1\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(C("dir.ini")));
    EXPECT_FALSE(std::filesystem::exists(C("nodir")));
    // A directory in the place of the file reads like a missing file: the default is returned.
    EXPECT_EQ(Get("s", "k", "d", "C:\\dir.ini"), "d");
    EXPECT_TRUE(HiddenNames(C("")).empty());
}

TEST_F(ProfileFunctions, ProfileFunctionsReachWinIni) {
    EXPECT_TRUE(WriteProfileStringA("windows", "load", "app.exe"));
    std::string buffer(64, '\0');
    // 7 is the length of "app.exe" without its NUL. Section and key are found although both are
    // spelled in another case than they were written.
    EXPECT_EQ(GetProfileStringA("Windows", "LOAD", "", buffer.data(), 64), 7u);
    EXPECT_STREQ(buffer.c_str(), "app.exe");
    EXPECT_EQ(ReadHostFile(Windows("WIN.INI")), "[windows]\r\nload=app.exe\r\n");
    // A null file name stands for WIN.INI, so the general function reads what WriteProfileStringA
    // wrote.
    EXPECT_EQ(Get("windows", "load", "", nullptr), "app.exe");
}

TEST_F(ProfileFunctions, ChangesReplaceTheFileInsteadOfWritingIntoIt) {
    WriteHostFile(C("a.ini"), "[s]\r\nk=v\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(C("a.ini").c_str(), &before), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "w", "C:\\a.ini"));
    struct stat after {};
    ASSERT_EQ(::stat(C("a.ini").c_str(), &after), 0);
    // Writing into the existing file would keep its inode number; a new file moved over the old
    // name brings another one.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadHostFile(C("a.ini")), "[s]\r\nk=w\r\n");
}

TEST_F(ProfileFunctions, AnUnchangedValueDoesNotRewriteTheFile) {
    WriteHostFile(C("a.ini"), "[s]\r\nk=v\r\n");
    struct stat before {};
    ASSERT_EQ(::stat(C("a.ini").c_str(), &before), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "v", "C:\\a.ini"));
    struct stat after {};
    ASSERT_EQ(::stat(C("a.ini").c_str(), &after), 0);
    // As a real change would bring a new inode, the same number shows that setting an equal value
    // replaced nothing.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// Profiles are kept parsed between calls: a file another program changed in place, even
// keeping its size and modification time, must be read again.
TEST_F(ProfileFunctions, FileChangedByAnotherProgramInPlaceIsReadAgain) {
    // The write and the read after it give the functions a chance to keep the parsed file, which
    // the steps below then make stale.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "k", "one", "C:\\a.ini"));
    EXPECT_EQ(Get("s", "k", "d", "C:\\a.ini"), "one");
    struct stat before {};
    ASSERT_EQ(::stat(C("a.ini").c_str(), &before), 0);
    const int fd = ::open(C("a.ini").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The text before the value is 7 bytes long, so bytes 7 to 9 turn from "one" into "two" and
    // the size stays the same.
    const std::string replaced = ReadHostFile(C("a.ini")).replace(std::string("[s]\r\nk=").size(), 3, "two");
    ASSERT_EQ(::pwrite(fd, replaced.data(), replaced.size(), 0), static_cast<ssize_t>(replaced.size()));
    // Writing in place keeps the inode number, and putting the old times back hides the new
    // modification time. What still differs is the inode's change time, which futimens itself
    // moves on.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);

    EXPECT_EQ(Get("s", "k", "d", "C:\\a.ini"), "two");
    // The edit has to start from the bytes now on disk; made on the stale copy, it would bring
    // "one" back.
    ASSERT_TRUE(WritePrivateProfileStringA("s", "other", "x", "C:\\a.ini"));
    EXPECT_EQ(ReadHostFile(C("a.ini")), "[s]\r\nk=two\r\nother=x\r\n");
}

}  // namespace
}  // namespace platform::profile::test
