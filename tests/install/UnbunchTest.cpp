// unbunch and bunch lines of copylist: archive members unpacked by the copy run.
#include "InstallRun.h"

#include <gtest/gtest.h>

namespace install::test {
namespace {

namespace fs = std::filesystem;
using e2e::ReadHostFile;

class Unbunch : public InstallRun {
protected:
    // Numbers the lines, so Repeated("one", 2) is "one0\none1\n"; a lost or displaced piece of a
    // member then shows in the comparison.
    std::string Repeated(const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i) all += text + std::to_string(i) + "\n";
        return all;
    }
};

TEST_F(Unbunch, OnlyTheNamedMembersAreWrittenWithTheirDosTimes) {
    // 2001-02-03 04:05:06: date (21 << 9) | (2 << 5) | 3, time (4 << 11) | (5 << 5) | 3.
    const std::uint16_t date = (21 << 9) | (2 << 5) | 3;
    // DOS times count seconds in twos, so the 3 means 6 seconds; DOS dates count years from 1980,
    // so the 21 above is 2001.
    const std::uint16_t time = (4 << 11) | (5 << 5) | 3;
    Media("pack.bch", BunchArchive({{"one.txt", Repeated("one", 500)},
                                    {"Two.Txt", Repeated("two", 800), false, date, time},
                                    {"three.txt", "3", true}}));
    // These sizes are deliberately not the real ones: two.txt unpacks to 10 * 5 + 90 * 6 + 700 * 7
    // = 5490 bytes, not 5000, and the log line below must give the real size.
    Media("instinfo.ini", "[pack.bch]\ntotalsize=99\ntwo.txt=5000\n");
    // The relative directory 'sub' is taken below DST. The member is found whatever the case of
    // its name, and the file gets the spelling of the archive, Two.Txt.
    RunClean({"set DST 'C:\\App'", "unbunch 'pack.bch' 'sub' 'TWO.TXT'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("App/sub/Two.Txt")), Repeated("two", 800));
    EXPECT_FALSE(fs::exists(C("App/sub/one.txt")));
    EXPECT_FALSE(fs::exists(C("App/sub/three.txt")));
    const auto written = fs::last_write_time(C("App/sub/Two.Txt"));
    // The epoch of the file clock is up to the library, so the time is converted to the system
    // clock before its seconds are compared with a Unix time.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written).time_since_epoch());
    EXPECT_EQ(seconds.count(), 981173106) << "2001-02-03 04:05:06 UTC";
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Copied D:\\pack.bch to C:\\App\\sub\\Two.Txt (" +
                                                   std::to_string(Repeated("two", 800).size()) + " bytes)"});
}

TEST_F(Unbunch, EveryMemberOfACopylistBunchLineIsCountedAsAFile) {
    // A packed member, an empty one and a stored one, so that each kind has to come out as a file.
    Media("pack.bch", BunchArchive({{"a.txt", "aaa"}, {"empty.txt", ""}, {"b.txt", Repeated("b", 3000), true}}));
    // The literal destination is lower-cased by copylist, so the directory is made as "app".
    Media("instinfo.ini", "[main]\npack.bch=bunch,C:\\App\n");
    RunClean({"copylist instinfoini 'main'", "docopies"}, kCopyDialogLine);
    EXPECT_EQ(ReadHostFile(C("app/a.txt")), "aaa");
    EXPECT_TRUE(fs::exists(C("app/empty.txt")));
    EXPECT_EQ(fs::file_size(C("app/empty.txt")), 0u);
    EXPECT_EQ(ReadHostFile(C("app/b.txt")), Repeated("b", 3000));
    EXPECT_EQ(LogLines().size(), 4u) << "one Added line, three Copied lines";
}

TEST_F(Unbunch, EmptyFileIsAnEmptyArchive) {
    Media("empty.bch", "");
    RunClean({"unbunch 'empty.bch' 'C:\\App'", "docopies"}, kCopyDialogLine);
    // The destination directory is made even though there is no member to put into it, and the run
    // reports no error.
    EXPECT_TRUE(fs::is_directory(C("App")));
    EXPECT_TRUE(fs::is_empty(C("App")));
}

struct DamageCase {
    std::string name;
    // What is done to the bytes of a whole archive of two members.
    std::string (*damage)(std::string);
};

class DamagedArchive : public Unbunch, public ::testing::WithParamInterface<DamageCase> {};

// A damaged archive never installs as if it were whole: the run ends with the reading
// error, and what the damaged member would have replaced keeps its old content.
TEST_P(DamagedArchive, EndsTheRunAndKeepsTheOldFile) {
    const std::string whole = BunchArchive({{"a.txt", Repeated("a", 100)}, {"b.txt", Repeated("b", 2000)}});
    Media("pack.bch", GetParam().damage(whole));
    // b.txt is the second member, the one that each case damages; its old content must outlive the
    // failed run.
    run_.WriteDriveCFile("App/b.txt", "old");
    const e2e::RunResult result = Run({"unbunch 'pack.bch' 'C:\\App'", "docopies", "exit"});
    // A garbage code is also reported by the decoder itself, on a line of its own.
    EXPECT_TRUE(result.stdErr.ends_with("Fatal Error: Error reading file:  D:\\pack.bch\n")) << result.stdErr;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(ReadHostFile(C("App/b.txt")), "old");
    // A name that begins with a dot counts as a left-over temporary file. a.txt may be here, as
    // its member is whole.
    for (const auto& entry : fs::directory_iterator(C("App")))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "left-over " << entry.path();
}

// In all four cases the first member stays whole and the damage lies in the second, so the error
// comes up only after reading has begun well.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedArchive,
    ::testing::Values(DamageCase{"CutInTheLastMember",
                                 [](std::string bytes) { return bytes.substr(0, bytes.size() - 40); }},
                      DamageCase{"CutInTheSecondHeader",
                                 [](std::string bytes) {
                                     // The search starts at 4 to pass over the magic of the first
                                     // member at offset 0. The length is given because the magic
                                     // contains a zero byte, at which a plain literal would end.
                                     const std::size_t second = bytes.find(std::string("bch\0", 4), 4);
                                     // Ten bytes are left of a header of 28, so the cut falls
                                     // inside it.
                                     return bytes.substr(0, second + 10);
                                 }},
                      DamageCase{"BadMagicOfTheSecondMember",
                                 [](std::string bytes) {
                                     bytes[bytes.find(std::string("bch\0", 4), 4)] = 'x';
                                     return bytes;
                                 }},
                      DamageCase{"CorruptedCompressedData",
                                 [](std::string bytes) {
                                     const std::size_t second = bytes.find(std::string("bch\0", 4), 4);
                                     // The header takes 28 bytes and "b.txt" with its zero byte 6,
                                     // so the data begin at second + 34. From 40 on only packed
                                     // data are hit, and the header and the name stay valid.
                                     for (std::size_t i = second + 40; i < bytes.size(); i += 3) bytes[i] = '\xff';
                                     return bytes;
                                 }}),
    [](const auto& info) { return info.param.name; });

TEST_F(Unbunch, MemberNameLeavingTheDirectoryEndsTheRun) {
    // The writer refuses such names, so the archive is made by hand: a stored member "..\evil".
    std::string archive = BunchArchive({{"evil.txt", "x", true}});
    // The name follows the header of 28 bytes. "..\evil" with its zero byte is 8 bytes long, just
    // like "evil.txt", so nothing behind it moves and the lengths in the header still fit.
    archive.replace(28, 8, std::string("..\\evil\0", 8));
    Media("pack.bch", archive);
    const e2e::RunResult result = Run({"unbunch 'pack.bch' 'C:\\App\\sub'", "docopies", "exit"});
    EXPECT_EQ(result.stdErr,
              "Fatal Error: Member name ..\\evil in D:\\pack.bch would leave the directory "
              "C:\\App\\sub\n");
    EXPECT_EQ(result.exitCode, 1);
    // From C:\App\sub the member's name would lead to C:\App\evil, so that is the place to look.
    EXPECT_FALSE(fs::exists(C("App/evil")));
}

TEST_F(Unbunch, MissingArchiveDirectoryCannotBeCreatedIsError27) {
    Media("pack.bch", BunchArchive({{"a.txt", "a"}}));
    // C:\file is a plain file, so no directory can be made below it.
    run_.WriteDriveCFile("file", "x");
    const e2e::RunResult result = Run({"unbunch 'pack.bch' 'C:\\file\\sub'", "docopies", "exit"});
    // Only the first line is compared: both texts are cut at the length of the first line of the
    // output.
    EXPECT_EQ(result.stdErr.substr(0, result.stdErr.find('\n')),
              e2e::FatalLine(3, "Error creating directory:  C:\\file\\sub (5)").substr(0, result.stdErr.find('\n')));
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
}  // namespace install::test
