// LZOpenFileA, LZCopy and LZClose on a machine: expansion, plain copies, errors, the destination whole or untouched.
#include "platform/lz/LzExpand.h"

#include "tests/platform/lz/LzMachine.h"

#include "platform/kernel/WinError.h"

#include <cstring>
#include <fstream>
#include <random>
#include <set>

namespace platform::lz::test {
namespace {

namespace fs = std::filesystem;

class LzExpandTest : public LzMachine {
protected:
    // Opens source and destination, copies, closes both; the LZCopy result.
    static std::int32_t CopyFile(const std::string& source, const std::string& destination) {
        // The destination gets its new content at LZClose(to), so callers may read the file as
        // soon as this returns. A failed open is reported, but the copy is still tried with the
        // negative handle, which gives a negative result.
        OFSTRUCT in, out;
        const int from = LZOpenFileA(source, &in, OF_READ);
        EXPECT_GE(from, 0) << source << " error " << in.nErrCode;
        const int to = LZOpenFileA(destination, &out, OF_CREATE);
        EXPECT_GE(to, 0) << destination << " error " << out.nErrCode;
        const std::int32_t result = LZCopy(from, to);
        LZClose(from);
        LZClose(to);
        return result;
    }
};

TEST_F(LzExpandTest, ExpandsFilesOfMscompressByteForByte) {
    if (!HaveMscompress()) GTEST_SKIP() << "mscompress is not installed";
    struct Case {
        const char* name;
        std::string content;
    };
    // The sizes surround the 16-byte look-ahead (0, 1, 15 and 16 bytes) and go on to files of more
    // than a megabyte, both hardly compressible and highly repetitive.
    const std::vector<Case> cases = {
        {"empty.txt", ""},
        {"one.txt", "x"},
        {"fifteen.txt", "fifteen bytes.\n"},
        {"sixteen.txt", "sixteen bytes..\n"},
        {"small.ini", RepetitiveText(3000)},
        {"random.bin", RandomBytes(5000, 1)},
        // Leading blanks match the window's initial fill.
        {"blanks.txt", std::string(40, ' ') + "after the blanks" + std::string(5000, ' ')},
        {"big.dll", RandomBytes(1100 * 1024, 2)},
        {"big.txt", RepetitiveText(1536 * 1024)},
    };
    fs::create_directories(C("out"));
    for (const Case& c : cases) {
        WriteHostFile(D(c.name), c.content);
        const fs::path compressed = Mscompress(D(c.name));
        ASSERT_EQ(ReadHostFile(compressed).substr(0, 4), "SZDD") << c.name;
        const std::string source = "D:\\" + compressed.filename().string();
        // The directory was made as "out" and is asked for as OUT, so the lookup must ignore case.
        const std::string destination = std::string("C:\\OUT\\") + c.name;
        EXPECT_EQ(CopyFile(source, destination), static_cast<std::int32_t>(c.content.size())) << c.name;
        const std::string expanded = ReadHostFile(C("out") / c.name);
        // This covers one.txt and fifteen.txt. The empty file has no content to lose and goes
        // through the exact comparison below; the length returned by LZCopy is checked for all
        // cases.
        if (c.content.size() >= 1 && c.content.size() < 16) {
            // mscompress 0.4 encodes a file shorter than its 16-byte look-ahead from window
            // bytes it never wrote: the content is lost, and msexpand gets what we get.
            if (HaveProgram("msexpand")) {
                EXPECT_TRUE(expanded == Msexpand(compressed)) << c.name;
            }
        } else {
            EXPECT_TRUE(expanded == c.content) << c.name;
        }
    }
    EXPECT_TRUE(HiddenNames(C("out")).empty());
}

TEST_F(LzExpandTest, ExpandsMatchesIntoTheInitialWindow) {
    // Writing starts at 4080 (0xFF0); a match at 0 reads the blanks the window is filled with.
    std::string file = SzddHeader(5);
    file += '\x01';  // a literal, then matches
    file += 'A';
    file += std::string("\x00\x01", 2);  // position 0, length 1 + 3
    WriteHostFile(D("w.tx_"), file);
    EXPECT_EQ(CopyFile("D:\\W.TX_", "C:\\W.TXT"), 5);
    EXPECT_EQ(ReadHostFile(C("W.TXT")), "A    ");
}

TEST_F(LzExpandTest, CopiesOtherFilesUnchanged) {
    // Near misses of the SZDD signature: "SZ" ends before it is complete, the next has the right
    // four letters but other bytes after them, and two are signatures of related formats. Each
    // must come out with its own bytes, header included.
    const std::vector<std::string> contents = {
        "",
        "SZ",
        "SZDD but not the signature",
        std::string("SZ \x88\xF0\x27\x33\xD1", 8) + "QBasic's variant is no file of LZEXPAND",
        std::string("KWAJ\x88\xF0\x27\xD1", 8) + "neither is KWAJ",
        RandomBytes(700 * 1024, 3),
    };
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const std::string name = "plain" + std::to_string(i) + ".dat";
        WriteHostFile(D(name), contents[i]);
        EXPECT_EQ(CopyFile("D:\\" + name, "C:\\" + name), static_cast<std::int32_t>(contents[i].size())) << name;
        EXPECT_TRUE(ReadHostFile(C(name)) == contents[i]) << name;
    }
}

TEST_F(LzExpandTest, DestinationGetsTheSourcesLastWriteTime) {
    WriteHostFile(D("a.tx_"), LiteralSzdd("expanded"));
    WriteHostFile(D("b.txt"), "plain");
    // The times are set after the contents, as writing would move them to now. They differ, so
    // that one file's time cannot pass for the other's.
    SetModified(D("a.tx_"), 800000000);
    SetModified(D("b.txt"), 900000000);
    // The destination b.txt exists beforehand and a.txt does not, so both a replaced and a new
    // file are checked.
    WriteHostFile(C("b.txt"), "old");
    EXPECT_EQ(CopyFile("D:\\a.tx_", "C:\\a.txt"), 8);
    EXPECT_EQ(CopyFile("D:\\b.txt", "C:\\b.txt"), 5);
    EXPECT_EQ(Modified(C("a.txt")), 800000000);
    EXPECT_EQ(Modified(C("b.txt")), 900000000);
}

TEST_F(LzExpandTest, DestinationChangesOnlyAtTheClose) {
    WriteHostFile(D("new.txt"), "new content");
    WriteHostFile(C("dest.txt"), "old content");
    OFSTRUCT in, out;
    const int from = LZOpenFileA("D:\\new.txt", &in, OF_READ);
    const int to = LZOpenFileA("C:\\DEST.TXT", &out, OF_CREATE);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old content");
    // The open alone already makes the hidden temporary file beside the destination.
    EXPECT_EQ(HiddenNames(C()).size(), 1u);
    EXPECT_EQ(LZCopy(from, to), 11);
    // The 11 bytes are in the temporary file by now; the name still leads to the old content until
    // the destination is closed.
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "old content");
    // Here the destination is closed before the source, the other way round from CopyFile; either
    // order works.
    LZClose(to);
    LZClose(from);
    EXPECT_EQ(ReadHostFile(C("dest.txt")), "new content");
    // The existing file keeps the spelling dest.txt; a second file in the capitals asked for would
    // show that the lookup had missed it.
    EXPECT_FALSE(fs::exists(C("DEST.TXT")));
    EXPECT_TRUE(HiddenNames(C()).empty());
}

TEST_F(LzExpandTest, DestinationWithoutACopyIsLeftAlone) {
    WriteHostFile(C("old.txt"), "old");
    OFSTRUCT of;
    // OF_CREATE does not empty the old file by itself. With no copy between open and close, the
    // temporary file is dropped and neither name changes.
    LZClose(LZOpenFileA("C:\\old.txt", &of, OF_CREATE));
    LZClose(LZOpenFileA("C:\\never.txt", &of, OF_CREATE));
    EXPECT_EQ(ReadHostFile(C("old.txt")), "old");
    EXPECT_FALSE(fs::exists(C("never.txt")));
    EXPECT_TRUE(HiddenNames(C()).empty());
}

TEST_F(LzExpandTest, NewFileIsCreatedAsWrittenAndOldPermissionsAreKept) {
    WriteHostFile(D("src.txt"), "data");
    WriteHostFile(C("mode.txt"), "old");
    // Mode 0640. The new content comes by way of a temporary file, whose own mode must not end up
    // on the destination.
    fs::permissions(C("mode.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A name not yet on the drive is created in the spelling asked for; MODE.TXT below finds the
    // existing mode.txt instead.
    EXPECT_EQ(CopyFile("D:\\SRC.TXT", "C:\\New.Txt"), 4);
    EXPECT_EQ(ReadHostFile(C("New.Txt")), "data");
    EXPECT_EQ(CopyFile("D:\\SRC.TXT", "C:\\MODE.TXT"), 4);
    EXPECT_EQ(fs::status(C("mode.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(LzExpandTest, LinkInsideTheDriveKeepsPointingAtItsFile) {
    WriteHostFile(D("src.txt"), "new");
    WriteHostFile(C("real.txt"), "old");
    fs::create_symlink("real.txt", C("link.txt"));
    EXPECT_EQ(CopyFile("D:\\src.txt", "C:\\link.txt"), 3);
    // If the temporary file took the place of the link itself, link.txt would become a regular
    // file and real.txt would still hold "old".
    EXPECT_TRUE(fs::is_symlink(C("link.txt")));
    EXPECT_EQ(ReadHostFile(C("real.txt")), "new");
}

TEST_F(LzExpandTest, OpenFillsTheRecord) {
    WriteHostFile(D("setup.inf"), "x");
    OFSTRUCT of;
    // The record is filled with junk first, so that the values below can come only from the call,
    // including the terminator of the path.
    std::memset(of.szPathName, 'Z', sizeof of.szPathName);
    of.nErrCode = 99;
    of.fFixedDisk = 7;
    const int source = LZOpenFileA("d:\\SETUP.INF", &of, OF_READ);
    ASSERT_GE(source, 0);
    EXPECT_EQ(of.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(of.nErrCode, 0);
    EXPECT_EQ(of.fFixedDisk, 0);
    // The drive letter is raised to a capital, while the rest is as asked for: the host's file is
    // named setup.inf.
    EXPECT_STREQ(of.szPathName, "D:\\SETUP.INF");
    LZClose(source);

    // OF_WRITE is accepted together with OF_CREATE, though it is refused alone in
    // OpenFailuresGiveTheWindowsError. The step into windows and back is folded out of the
    // recorded path.
    const int destination = LZOpenFileA("C:\\windows\\..\\x.txt", &of, OF_CREATE | OF_WRITE);
    ASSERT_GE(destination, 0);
    EXPECT_EQ(of.fFixedDisk, 1);
    EXPECT_STREQ(of.szPathName, "C:\\x.txt");
    LZClose(destination);

    // The path has 203 characters. The open fails, but the record still receives the path, cut to
    // 127 characters and a terminating zero.
    const std::string longName = "C:\\" + std::string(200, 'a');
    EXPECT_EQ(LZOpenFileA(longName, &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(std::strlen(of.szPathName), 127u);
}

TEST_F(LzExpandTest, OpenFailuresGiveTheWindowsError) {
    WriteHostFile(C("ro.txt"), "old");
    MakeReadOnly(C("ro.txt"));
    WriteHostFile(C("busy.txt"), "old");
    fs::create_directories(C("dir"));
    // This stream has to stay open through the loop: it is what makes busy.txt a sharing
    // violation.
    std::ifstream holder(C("busy.txt"));
    ASSERT_TRUE(holder.is_open());
    struct Case {
        std::string path;
        std::uint16_t style;
        kernel::WinError error;
    };
    // A missing file differs from a missing directory or drive, which give the path error. The
    // read-only file opened with OF_WRITE gives the parameter error and not access denied, so an
    // unsupported style counts before the state of the file.
    const std::vector<Case> cases = {
        {"D:\\missing.txt", OF_READ, kernel::ERROR_FILE_NOT_FOUND},
        {"D:\\nodir\\a.txt", OF_READ, kernel::ERROR_PATH_NOT_FOUND},
        {"Q:\\a.txt", OF_READ, kernel::ERROR_PATH_NOT_FOUND},
        {"C:\\nodir\\a.txt", OF_CREATE, kernel::ERROR_PATH_NOT_FOUND},
        {"C:\\ro.txt", OF_CREATE, kernel::ERROR_ACCESS_DENIED},
        {"C:\\busy.txt", OF_CREATE, kernel::ERROR_SHARING_VIOLATION},
        {"C:\\dir", OF_CREATE, kernel::ERROR_ACCESS_DENIED},
        {"C:\\", OF_CREATE, kernel::ERROR_ACCESS_DENIED},
        {"C:\\a?.txt", OF_CREATE, kernel::ERROR_INVALID_NAME},
        {"C:\\ro.txt", OF_WRITE, kernel::ERROR_INVALID_PARAMETER},
        {"C:\\ro.txt", 0x4000 /* OF_EXIST */, kernel::ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        OFSTRUCT of;
        EXPECT_EQ(LZOpenFileA(c.path, &of, c.style), HFILE_ERROR) << c.path;
        EXPECT_EQ(of.nErrCode, c.error) << c.path;
    }
    // A refused open must leave no trace: old contents stay, and no temporary file is left behind.
    EXPECT_EQ(ReadHostFile(C("ro.txt")), "old");
    EXPECT_EQ(ReadHostFile(C("busy.txt")), "old");
    EXPECT_TRUE(HiddenNames(C()).empty());
}

TEST_F(LzExpandTest, MissingFileIsLookedForUnderItsCompressedName) {
    // The three names show the rule: a three-letter extension has its last letter replaced (386 to
    // 38_), a shorter one gets "_" appended (b to b_), and a name without one gets "._".
    WriteHostFile(D("vtdi.38_"), LiteralSzdd("driver"));
    WriteHostFile(D("readme._"), LiteralSzdd("text"));
    // This content is not compressed: the fallback goes by the name alone and does not ask for an
    // SZDD file.
    WriteHostFile(D("a.b_"), "plain");
    struct Case {
        const char* asked;
        const char* opened;
    };
    for (const Case& c :
         {Case{"D:\\VTDI.386", "D:\\VTDI.38_"}, Case{"D:\\README", "D:\\README._"}, Case{"D:\\a.b", "D:\\a.b_"}}) {
        OFSTRUCT of;
        const int handle = LZOpenFileA(c.asked, &of, OF_READ);
        EXPECT_GE(handle, 0) << c.asked;
        // The record gives the name that was opened, not the one asked for, so a caller can tell
        // that the fallback was used.
        EXPECT_STREQ(of.szPathName, c.opened);
        LZClose(handle);
    }
    EXPECT_EQ(CopyFile("D:\\vtdi.386", "C:\\vtdi.386"), 6);
    EXPECT_EQ(ReadHostFile(C("vtdi.386")), "driver");
    // Only a missing file: a missing directory is not looked for elsewhere.
    OFSTRUCT of;
    EXPECT_EQ(LZOpenFileA("D:\\none\\VTDI.386", &of, OF_READ), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, kernel::ERROR_PATH_NOT_FOUND);
}

TEST_F(LzExpandTest, BadHandlesAreRefused) {
    WriteHostFile(D("src.txt"), "data");
    OFSTRUCT of;
    const int source = LZOpenFileA("D:\\src.txt", &of, OF_READ);
    const int destination = LZOpenFileA("C:\\dst.txt", &of, OF_CREATE);
    EXPECT_EQ(LZCopy(-5, destination), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(12345, destination), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(source, 12345), LZERROR_BADOUTHANDLE);
    // Handles have a direction: a destination is no source, and the other way round. With both
    // wrong, as here, the source's error is the one returned.
    EXPECT_EQ(LZCopy(destination, source), LZERROR_BADINHANDLE);
    EXPECT_EQ(LZCopy(source, source), LZERROR_BADOUTHANDLE);
    LZClose(source);
    EXPECT_EQ(LZCopy(source, destination), LZERROR_BADINHANDLE);
    LZClose(destination);
    LZClose(destination);  // closing twice does nothing
    LZClose(-1);
    // None of the refused calls counts as a copy, so closing the destination creates nothing.
    EXPECT_FALSE(fs::exists(C("dst.txt")));
}

TEST_F(LzExpandTest, HandlesAreNotGivenOutAgainWhileOpenNorRightAfterClosing) {
    WriteHostFile(D("src.txt"), "data");
    OFSTRUCT of;
    std::set<int> open;
    for (int i = 0; i < 10; ++i) {
        const int handle = LZOpenFileA("D:\\src.txt", &of, OF_READ);
        ASSERT_GE(handle, 0);
        // insert gives false in second when the number is already in the set, that is, when two
        // open files share a handle.
        EXPECT_TRUE(open.insert(handle).second);
    }
    const int closed = *open.begin();
    LZClose(closed);
    const int next = LZOpenFileA("D:\\src.txt", &of, OF_READ);
    // If a closed number came back at once, a stale handle would silently reach another file.
    EXPECT_NE(next, closed);
    EXPECT_FALSE(open.contains(next));
    LZClose(next);
    // The set still holds the handle closed above; closing it again does nothing.
    for (int handle : open) LZClose(handle);
}

TEST_F(LzExpandTest, TooManyOpenFilesGiveGloballoc) {
    WriteHostFile(D("src.txt"), "data");
    OFSTRUCT of;
    std::vector<int> handles;
    int handle;
    // The loop normally ends at the first negative handle, which is not stored. The bound of 10000
    // ends it should there be no limit.
    while ((handle = LZOpenFileA("D:\\src.txt", &of, OF_READ)) >= 0 && handles.size() < 10000)
        handles.push_back(handle);
    EXPECT_EQ(handle, LZERROR_GLOBALLOC);
    EXPECT_EQ(handles.size(), 256u);
    // Sources and destinations share the one limit of 256. The refused destination must not leave
    // a temporary file either.
    EXPECT_EQ(LZOpenFileA("C:\\x.txt", &of, OF_CREATE), LZERROR_GLOBALLOC);
    EXPECT_TRUE(HiddenNames(C()).empty());
    for (int h : handles) LZClose(h);
    // Closing has to give the places back, or the limit would count opens over the whole run.
    handle = LZOpenFileA("D:\\src.txt", &of, OF_READ);
    EXPECT_GE(handle, 0);
    LZClose(handle);
}

TEST_F(LzExpandTest, CloseLzFilesDiscardsWhatIsOpen) {
    WriteHostFile(D("src.txt"), "new");
    WriteHostFile(C("a.txt"), "old");
    OFSTRUCT of;
    const int source = LZOpenFileA("D:\\src.txt", &of, OF_READ);
    const int copied = LZOpenFileA("C:\\b.txt", &of, OF_CREATE);
    const int unfinished = LZOpenFileA("C:\\a.txt", &of, OF_CREATE);
    EXPECT_EQ(LZCopy(source, copied), 3);
    // One temporary file for each destination, whether or not anything was copied to it.
    EXPECT_EQ(HiddenNames(C()).size(), 2u);
    CloseLzFiles();
    EXPECT_EQ(ReadHostFile(C("b.txt")), "new");  // a finished copy is closed as LZClose does
    EXPECT_EQ(ReadHostFile(C("a.txt")), "old");
    EXPECT_TRUE(HiddenNames(C()).empty());
    // The handles themselves are gone too; the source is judged first, hence its error.
    EXPECT_EQ(LZCopy(source, unfinished), LZERROR_BADINHANDLE);
}

TEST_F(LzExpandTest, SecondCopyFromTheSameSourceFindsItsEnd) {
    WriteHostFile(D("a.tx_"), LiteralSzdd("expanded"));
    OFSTRUCT of;
    const int source = LZOpenFileA("D:\\a.tx_", &of, OF_READ);
    const int first = LZOpenFileA("C:\\first.txt", &of, OF_CREATE);
    const int second = LZOpenFileA("C:\\second.txt", &of, OF_CREATE);
    EXPECT_EQ(LZCopy(source, first), 8);
    // The first copy left the source at its end, so this one succeeds with 0 bytes. It still
    // counts as a copy: second.txt is created empty, unlike a destination that was closed without
    // one.
    EXPECT_EQ(LZCopy(source, second), 0);
    LZClose(source);
    LZClose(first);
    LZClose(second);
    EXPECT_EQ(ReadHostFile(C("first.txt")), "expanded");
    EXPECT_EQ(ReadHostFile(C("second.txt")), "");
}

}  // namespace
}  // namespace platform::lz::test
