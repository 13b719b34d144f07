// Runs recorded through the kernel and the registry on a fresh machine: the plan of what
// changed, the undo that puts the machine back exactly, and the undos that are refused.
#include "tests/platform/journal/JournalFixture.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/JournalError.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace platform::journal {
namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

using test::Journal;
using test_support::Tree;

// Records real kernel and registry calls as runs, then checks the plan, the undo and the cases in
// which an undo must stop. Tests set up files first, make the changes inside Record, and may then
// alter the machine or the journal before calling Undo. Without a run id the undo takes the latest
// run. Refusals arrive as JournalError and must leave the files as they were, whereas a forced
// undo that has to leave entries alone returns false.
TEST_F(Journal, UndoPutsEveryKindOfChangeBackExactly) {
    Place("App/old.txt", "old content");
    Place("App/gone.txt", "deleted by the run");
    Place("App/log.txt", "first line\n");
    Place("App/plain.txt", "made read-only");
    Place("Tree/a/b.txt", "moved with its directory");
    fs::create_directories(C("Empty"));
    fs::create_symlink("old.txt", C("App/link"));
    // Comes after all the files and the link are in place, because adding an entry to a directory
    // updates that directory's modification time.
    for (const char* directory : {"App", "Tree/a", "Tree", "Empty"}) SetTime(C(directory), 866000000);
    const reg::HKEY keep = CreateKey("Software\\Keep");
    SetValue(keep, "V", "1");
    SetValue(keep, "Gone", "x");
    SetValue(CreateKey("Software\\Doomed\\Sub"), "S", "y");
    EXPECT_EQ(reg::RegCloseKey(keep), 0u);
    const Tree before = Snapshot();
    const std::string registryBefore = Registry();

    const RunId run = Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\old.txt", "new content"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\NEW.TXT", "made by the run"), 0u);
        EXPECT_EQ(kernel::DeleteFile("C:\\App\\gone.txt"), 0u);
        EXPECT_EQ(kernel::DeleteFile("C:\\App\\link"), 0u);
        EXPECT_EQ(kernel::SetFileAttributes("C:\\App\\plain.txt", kernel::FILE_ATTRIBUTE_READONLY), 0u);
        EXPECT_EQ(kernel::CreateDirectory("C:\\Made"), 0u);
        EXPECT_EQ(kernel::RemoveDirectory("C:\\Empty"), 0u);
        EXPECT_EQ(kernel::MoveFile("C:\\Tree", "C:\\Moved"), 0u);
        // Unlike the replacements above, this writes into the existing file, so undo has to bring
        // back the shorter content of a file changed in place.
        auto log = kernel::File::Create("C:\\App\\log.txt", kernel::GENERIC_WRITE, kernel::OPEN_EXISTING);
        ASSERT_TRUE(log.Ok());
        ASSERT_TRUE(log->Seek(0, kernel::SeekOrigin::End).Ok());
        ASSERT_TRUE(log->Write("appended\n", 9).Ok());
        log->Close();
        const reg::HKEY key = CreateKey("Software\\Keep");
        SetValue(key, "V", "2");
        EXPECT_EQ(reg::RegDeleteValue(key, "Gone"), 0u);
        SetValue(CreateKey("Software\\New\\Deeper"), "N", "z");
        // Deletes a key that still has a subkey; the plan below must name Sub first under its
        // heading, and the undo must bring back both keys and the value "S".
        EXPECT_EQ(reg::RegDeleteKey(reg::HKEY_LOCAL_MACHINE, "Software\\Doomed"), 0u);
        EXPECT_EQ(reg::RegCloseKey(key), 0u);
    });
    // Guards the comparison after the undo, which would pass for a run that changed nothing.
    ASSERT_NE(Snapshot(), before);

    const std::string plan = PlanText(run);
    // A fragment includes the heading only where the entry must be the first one under it.
    for (const std::string& line :
         {std::string("Files created:\n  C:\\App\\NEW.TXT\n"), std::string("  C:\\App\\old.txt\n"),
          std::string("Directories removed:\n  C:\\Empty\n"), std::string("Directories created:\n  C:\\Made\n"),
          std::string("Registry keys deleted:\n  HKEY_LOCAL_MACHINE\\Software\\Doomed\\Sub\n"),
          std::string("HKEY_LOCAL_MACHINE\\Software\\Keep \"V\": \"1\" -> \"2\"\n"),
          std::string("HKEY_LOCAL_MACHINE\\Software\\Keep \"Gone\": \"x\" -> (none)\n")}) {
        EXPECT_NE(plan.find(line), std::string::npos) << line << "\nin\n" << plan;
    }

    std::string messages;
    EXPECT_TRUE(Undo(std::nullopt, false, &messages)) << messages;
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Registry(), registryBefore);
    // The directory with the run's saved old contents is dropped once the undo is complete.
    EXPECT_FALSE(fs::exists(Machine() / "journal" / ("run-" + std::to_string(run))));
}

TEST_F(Journal, ARunThatReplacedNothingKeepsNoFileData) {
    const RunId run = Record([&] {
        EXPECT_EQ(kernel::CreateDirectory("C:\\App"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\a.txt", "a"), 0u);
    });
    // Both entries are new, so there is no old content to save; undo needs only the record to
    // delete a.txt and then App.
    EXPECT_FALSE(fs::exists(Machine() / "journal" / ("run-" + std::to_string(run))));
    EXPECT_TRUE(Undo(run, false));
    EXPECT_FALSE(fs::exists(C("App")));
}

TEST_F(Journal, AFileChangedAfterTheRunIsRefusedAndForceUndoesTheRest) {
    Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\a.txt", "from the run"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\b.txt", "from the run"), 0u);
    });
    // Replaces the 12 bytes the run left with 20, the two sizes the message must report.
    WriteHostFile(C("a.txt"), "the user's own words");

    try {
        Undo(std::nullopt, false);
        FAIL() << "the undo went through";
    } catch (const JournalError& error) {
        EXPECT_STREQ(error.what(),
                     "run 1 was not undone: 1 entry was changed after it (--force undoes the rest "
                     "and leaves those)");
    }
    // b.txt is untouched since the run and could be undone, so its presence shows that the refusal
    // came before any change.
    EXPECT_TRUE(fs::exists(C("b.txt"))) << "a refused undo changed the machine";

    std::string messages;
    // False says that something was left in place: a.txt keeps the later text while b.txt is
    // removed.
    EXPECT_FALSE(Undo(std::nullopt, true, &messages));
    EXPECT_NE(messages.find("C:\\a.txt (" + C("a.txt").string() + ") was changed after run 1: the run left 12 bytes"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find(", now there is 20 bytes"), std::string::npos) << messages;
    EXPECT_EQ(ReadHostFile(C("a.txt")), "the user's own words");
    EXPECT_FALSE(fs::exists(C("b.txt")));
}

TEST_F(Journal, AnOlderRunUnderALaterOneIsRefusedUnlessForced) {
    const RunId first = Record([&] { EXPECT_EQ(kernel::FileReplacement::Replace("C:\\one.txt", "1"), 0u); });
    Record([&] { EXPECT_EQ(kernel::FileReplacement::Replace("C:\\two.txt", "2"), 0u); });
    try {
        Undo(first, false);
        FAIL() << "the undo went through";
    } catch (const JournalError& error) {
        // Only the start of the message is compared, because the start time that follows differs
        // from one test run to the next.
        EXPECT_TRUE(std::string(error.what())
                        .starts_with("run 1 cannot be undone while a later run is in place: Run 2: "
                                     "D:\\setup.dat /X:1 (started "))
            << error.what();
    }
    EXPECT_TRUE(fs::exists(C("one.txt")));
    // Force lifts the rule that later runs go first, yet touches only the chosen run: two.txt
    // stays.
    EXPECT_TRUE(Undo(first, true));
    EXPECT_FALSE(fs::exists(C("one.txt")));
    EXPECT_TRUE(fs::exists(C("two.txt")));
    EXPECT_THROW(Undo(first, false), JournalError) << "a run was undone twice";
}

TEST_F(Journal, ARunCutOffBeforeItsEndIsUndoneAsFarAsItGot) {
    Place("keep.txt", "before");
    const Tree before = Snapshot();
    Record(
        [&] {
            EXPECT_EQ(kernel::FileReplacement::Replace("C:\\keep.txt", "half"), 0u);
            EXPECT_EQ(kernel::CreateDirectory("C:\\Half"), 0u);
        },
        false);
    // The log of a killed engine names a process that is gone: a child that has ended.
    const pid_t gone = ::fork();
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test program.
    if (gone == 0) ::_exit(0);
    // The wait after this check matters: until a child is waited for, its process id still exists
    // and would not look like one that is gone.
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const fs::path journal = Machine() / "journal";
    // The log's name carries the run id and the process id. Record closed nothing off with EndRun,
    // so this log is still there to be renamed.
    fs::rename(journal / ("run-1." + std::to_string(::getpid()) + ".log"),
               journal / ("run-1." + std::to_string(gone) + ".log"));
    // Opening the journal just to read the plan is enough to take in the abandoned log, which is
    // why the file must be gone on the next line.
    EXPECT_NE(PlanText(1).find("Directories created:"), std::string::npos);
    EXPECT_FALSE(fs::exists(journal / ("run-1." + std::to_string(gone) + ".log"))) << "the log was not moved in";
    EXPECT_TRUE(Undo(std::nullopt, false));
    EXPECT_EQ(Snapshot(), before);
}

// A journal that cannot be trusted stops every reader and changes nothing.
TEST_F(Journal, ADamagedOrNewerJournalStopsWithAMessage) {
    Record([&] { EXPECT_EQ(kernel::FileReplacement::Replace("C:\\a.txt", "a"), 0u); });
    const fs::path database = Machine() / "journal" / "journal.db";
    struct Damage {
        const char* name;
        std::function<void()> apply;
        const char* message;
    };
    // The order counts: the damages are applied one on top of the other, and the version can be
    // set only while the file is still a database.
    const std::vector<Damage> damages = {
        {"newer",
         [&] {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
         },
         "was written by a newer version (7); this program reads version 2"},
        {"garbage",
         [&] {
             // The write-ahead log and its index go first, as SQLite could otherwise read intact
             // pages from the log instead of the garbage.
             fs::remove(Machine() / "journal" / "journal.db-wal");
             fs::remove(Machine() / "journal" / "journal.db-shm");
             WriteHostFile(database, std::string(4096, 'x'));
         },
         "is damaged"},
    };
    for (const Damage& damage : damages) {
        damage.apply();
        try {
            Undo(std::nullopt, false);
            // Does not leave the test as FAIL would, so the remaining damage is still tried.
            ADD_FAILURE() << damage.name << ": the undo went through";
        } catch (const JournalError& error) {
            EXPECT_NE(std::string(error.what()).find(damage.message), std::string::npos)
                << damage.name << ": " << error.what();
        }
        EXPECT_EQ(ReadHostFile(C("a.txt")), "a") << damage.name;
    }
}

TEST_F(Journal, MissingOldContentIsDamageAndChangesNothing) {
    Place("a.txt", "old");
    Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\a.txt", "new"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\b.txt", "new"), 0u);
    });
    // Removes the saved "old" of a.txt but leaves the record that says it was replaced.
    fs::remove_all(Machine() / "journal" / "run-1");
    try {
        Undo(std::nullopt, false);
        FAIL() << "the undo went through";
    } catch (const JournalError& error) {
        EXPECT_NE(std::string(error.what()).find("the old content of C:\\a.txt"), std::string::npos) << error.what();
    }
    // Undoing b.txt needs no saved content, so it would be gone if the undo had started before
    // checking that the contents it needs are there.
    EXPECT_TRUE(fs::exists(C("b.txt")));
}

}  // namespace
}  // namespace platform::journal
