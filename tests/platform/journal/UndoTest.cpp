// Undo on a machine someone changed after the run, copied elsewhere, or whose journal was
// edited: it never reaches outside the machine, checks everything first, and then changes
// everything or nothing.
#include "tests/platform/journal/JournalFixture.h"

#include "platform/journal/JournalDatabase.h"
#include "platform/journal/JournalError.h"
#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/FileSystem.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <functional>

namespace platform::journal {
namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

using test::AbandonRunLog;
using test::Journal;
using test_support::Tree;

// Tests undo against machines and journals that were altered behind its back: copied, edited with
// SQL, relinked, or changed by a user after the run. The helpers split the work: Refused expects a
// JournalError and hands back its text along with the per-entry messages, Sql edits the journal
// database directly, and Exists looks at a path without following a link. The usual course is to
// record a run, tamper, show that the plain undo is refused with nothing changed, and then see
// what force undoes and what it leaves.
class UndoSafety : public Journal {
protected:
    // Runs an undo that must be refused as a whole: its message, and the lines it wrote.
    std::string Refused(const fs::path& machine, bool force, std::string* messages = nullptr) {
        std::ostringstream out;
        std::ostringstream errors;
        try {
            UndoRun(machine, {std::nullopt, force}, out, errors);
            // Adds a failure without leaving the function, so the caller gets the empty text below
            // and its own checks on the message fail too.
            ADD_FAILURE() << "the undo went through: " << out.str() << errors.str();
        } catch (const JournalError& error) {
            if (messages != nullptr) *messages = errors.str();
            return error.what();
        }
        return "";
    }

    void Sql(const std::string& statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((Machine() / "journal" / "journal.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << statement;
        sqlite3_close(db);
    }

    static std::string Quoted(const std::string& text) {
        std::string quoted = "'";
        // A single quote is doubled, as SQL requires inside a literal: it's becomes 'it''s'.
        for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }

    // symlink_status examines the link itself, so a link whose target is missing still counts as
    // existing.
    bool Exists(const fs::path& path) const { return fs::exists(fs::symlink_status(path)); }
};

TEST_F(UndoSafety, ACopiedMachineUndoesItselfAndNothingElse) {
    Place("App/old.txt", "old");
    Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\old.txt", "new"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\NEW.TXT", "made"), 0u);
        EXPECT_EQ(kernel::CreateDirectory("C:\\Made"), 0u);
    });
    const fs::path copy = temporary_ / "copy";
    // As a user copies it: times and modes kept, new inodes.
    ASSERT_EQ(std::system(("cp -a '" + Machine().string() + "' '" + copy.string() + "'").c_str()), 0);
    // Taken after the run and the copy: the original must keep the run's changes, not return to
    // its state before the run.
    const Tree original = Snapshot();

    std::ostringstream out;
    std::ostringstream messages;
    // Only the machine directory passed in differs from an ordinary undo, so the recorded places
    // have to be resolved below that directory and not below the one where the run took place.
    EXPECT_TRUE(UndoRun(copy, {std::nullopt, false}, out, messages)) << messages.str();
    EXPECT_EQ(ReadHostFile(copy / "drive_c/App/old.txt"), "old");
    EXPECT_FALSE(Exists(copy / "drive_c/App/NEW.TXT"));
    EXPECT_FALSE(Exists(copy / "drive_c/Made"));
    EXPECT_EQ(Snapshot(), original) << "the undo of the copy changed the machine it was copied from";
    // The journal was copied too; undoing the copy must not mark the run as undone in the
    // original's journal.
    JournalDatabase journal(Machine(), JournalDatabase::Mode::Read);
    EXPECT_FALSE(journal.Run(1)->undone);
}

// A record edited to name something outside the machine stops the undo before anything is
// changed; a journal of the first version, which kept absolute paths, still undoes its
// machine.
TEST_F(UndoSafety, ARecordOutsideTheMachineIsDamageAndAnOldOneInsideIsRead) {
    const fs::path victim = temporary_ / "outside" / "victim.txt";
    fs::create_directories(victim.parent_path());
    WriteHostFile(victim, "precious");
    Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\a.txt", "a"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\b.txt", "b"), 0u);
    });
    // Tries an absolute path, climbs out with "..", a drive without a slash, a drive that is no
    // letter, and an empty text. With C: at machine/drive_c, "C:/../../outside/victim.txt" goes up
    // to machine, then to its parent, and ends at the victim; "./../outside/victim.txt" gets there
    // from the machine directory.
    for (const std::string& edited :
         {victim.string(), std::string("C:/../../outside/victim.txt"), std::string("./../outside/victim.txt"),
          std::string("C:outside"), std::string("1:/victim.txt"), std::string("")}) {
        Sql("UPDATE entries SET host = " + Quoted(edited) + " WHERE sequence = 2");
        // Force is on, as it may skip entries changed later but must not get past a damaged
        // record.
        const std::string message = Refused(Machine(), true);
        EXPECT_NE(message.find("the change journal is damaged: run 1 records"), std::string::npos)
            << edited << ": " << message;
        EXPECT_EQ(ReadHostFile(victim), "precious") << edited;
        // The entry for a.txt is still valid, so this file would be missing if undo worked through
        // the entries before having checked them all.
        EXPECT_TRUE(Exists(C("a.txt"))) << edited << ": a refused undo changed the machine";
    }

    // Rebuilds the first version's layout: an absolute host path, no pid column and version number
    // 1. The path is accepted because it lies inside this machine, unlike the victim's absolute
    // path above.
    Sql("UPDATE entries SET host = " + Quoted(C("b.txt").string()) + " WHERE sequence = 2");
    Sql("ALTER TABLE runs DROP COLUMN pid");
    Sql("PRAGMA user_version=1");
    EXPECT_TRUE(Undo(std::nullopt, false));
    EXPECT_FALSE(Exists(C("a.txt")));
    EXPECT_FALSE(Exists(C("b.txt")));
    EXPECT_EQ(ReadHostFile(victim), "precious");
}

// C:\EXIST swapped for a link to a directory outside: neither an ended nor a killed run's
// undo writes, re-creates or deletes anything there, with or without --force.
TEST_F(UndoSafety, ALinkPlantedInPlaceOfADirectoryIsNeverFollowed) {
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "ended run" : "killed run");
        Place("EXIST/old.txt", "old");
        Place("EXIST/gone.txt", "gone");
        const RunId run = Record(
            [&] {
                EXPECT_EQ(kernel::FileReplacement::Replace("C:\\EXIST\\old.txt", "new"), 0u);
                EXPECT_EQ(kernel::DeleteFile("C:\\EXIST\\gone.txt"), 0u);
                EXPECT_EQ(kernel::FileReplacement::Replace("C:\\EXIST\\made.txt", "made"), 0u);
            },
            ended);
        if (!ended) AbandonRunLog(Machine(), run);
        const fs::path outside = temporary_ / ("outside-" + std::to_string(run));
        fs::create_directories(outside);
        // The names are chosen so that following the link would show: old.txt would be
        // overwritten, made.txt deleted, and gone.txt, which is absent here, created.
        WriteHostFile(outside / "old.txt", "outside's own");
        WriteHostFile(outside / "made.txt", "outside's own");
        // The real directory is moved aside under a name with the run id, which frees C:\EXIST for
        // the link and keeps the two passes apart.
        fs::rename(C("EXIST"), C("MOVED-" + std::to_string(run)));
        fs::create_directory_symlink(outside, C("EXIST"));
        const Tree outsideBefore = test_support::SnapshotTree(outside);

        std::string messages;
        EXPECT_NE(Refused(Machine(), false, &messages).find("entries were changed after it"), std::string::npos);
        EXPECT_NE(messages.find("C:\\EXIST\\old.txt (" + C("EXIST/old.txt").string() + ") was changed after run " +
                                std::to_string(run) + ": a symbolic link stands on its way\n"),
                  std::string::npos)
            << messages;
        std::ostringstream out;
        std::ostringstream errors;
        // The result is false since the entries behind the link are left alone; the snapshot
        // comparison then shows that nothing was written through it.
        EXPECT_FALSE(UndoRun(Machine(), {run, true}, out, errors));
        EXPECT_EQ(test_support::SnapshotTree(outside), outsideBefore) << errors.str();
        // Removes the link and not its target. The next pass needs a real directory here, or Place
        // would write its files through the link into the outside directory.
        fs::remove(C("EXIST"));
    }
}

TEST_F(UndoSafety, AKilledRunIsCheckedForLaterChangesLikeAnyOther) {
    const RunId run = Record(
        [&] {
            EXPECT_EQ(kernel::FileReplacement::Replace("C:\\made.txt", "run"), 0u);
            EXPECT_EQ(kernel::CreateDirectory("C:\\Other"), 0u);
        },
        false);
    AbandonRunLog(Machine(), run);
    WriteHostFile(C("made.txt"), "the user's own words");

    std::string messages;
    // One entry, not two: C:\Other is still as the run left it, but it stays as well because the
    // whole undo is refused.
    EXPECT_EQ(Refused(Machine(), false, &messages),
              "run 1 was not undone: 1 entry was changed after it (--force undoes the rest and leaves those)");
    EXPECT_NE(
        messages.find("C:\\made.txt (" + C("made.txt").string() + ") was changed after run 1: the run left 3 bytes"),
        std::string::npos)
        << messages;
    EXPECT_EQ(ReadHostFile(C("made.txt")), "the user's own words");
    EXPECT_TRUE(Exists(C("Other")));
}

TEST_F(UndoSafety, RegistryChangedAfterTheRunIsNamedAndKeptEvenWithForce) {
    const reg::HKEY keep = CreateKey("Software\\Keep");
    SetValue(keep, "K", "1");
    EXPECT_EQ(reg::RegCloseKey(keep), 0u);
    // Makes four values and a key: V and Same under the new key Made, K changed from 1 to 2, and
    // Back added to Keep.
    Record([&] {
        const reg::HKEY made = CreateKey("Software\\Made");
        SetValue(made, "V", "a");
        SetValue(made, "Same", "s");
        const reg::HKEY key = CreateKey("Software\\Keep");
        SetValue(key, "K", "2");
        SetValue(key, "Back", "b");
        EXPECT_EQ(reg::RegCloseKey(made), 0u);
        EXPECT_EQ(reg::RegCloseKey(key), 0u);
    });
    // From here on the changes are outside the run. Same is left as the run wrote it, so force can
    // still remove it.
    const reg::HKEY made = CreateKey("Software\\Made");
    SetValue(made, "V", "b");
    SetValue(made, "Mine", "m");
    EXPECT_EQ(reg::RegCloseKey(CreateKey("Software\\Made\\Sub")), 0u);
    const reg::HKEY key = CreateKey("Software\\Keep");
    SetValue(key, "K", "3");
    // Put back as it was before the run: nothing left to do for that one.
    EXPECT_EQ(reg::RegDeleteValue(key, "Back"), 0u);
    EXPECT_EQ(reg::RegCloseKey(made), 0u);
    EXPECT_EQ(reg::RegCloseKey(key), 0u);
    const std::string registry = Registry();

    std::string messages;
    // The four are V, K, Mine and Sub. Back does not count because it is already absent, as before
    // the run, and Same does not because it still holds what the run left.
    EXPECT_EQ(Refused(Machine(), false, &messages),
              "run 1 was not undone: 4 entries were changed after it (--force undoes the rest and leaves those)");
    // Mine and Sub were not written by the run, but they sit under a key it created, which undo
    // could not delete without losing them. They follow the values the run itself recorded.
    EXPECT_EQ(messages,
              "HKEY_LOCAL_MACHINE\\Software\\Made \"V\" was changed after run 1: the run left \"a\", now there is "
              "\"b\"\n"
              "HKEY_LOCAL_MACHINE\\Software\\Keep \"K\" was changed after run 1: the run left \"2\", now there is "
              "\"3\"\n"
              "HKEY_LOCAL_MACHINE\\Software\\Made \"Mine\" was changed after run 1: the run left nothing, now there "
              "is \"m\"\n"
              "HKEY_LOCAL_MACHINE\\Software\\Made\\Sub was changed after run 1: the run left nothing, now there is a "
              "key\n");
    EXPECT_EQ(Registry(), registry) << "a refused undo changed the registry";

    EXPECT_FALSE(Undo(std::nullopt, true));
    const std::string after = Registry();
    // The two values must be adjacent, so the fragment also shows that nothing stands between V
    // and Mine; the key Made itself stays to hold them.
    EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\Software\\Made]\r\n\"V\"=\"b\"\r\n\"Mine\"=\"m\"\r\n"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\Software\\Made\\Sub]"), std::string::npos) << after;
    EXPECT_EQ(after.find("\"Same\""), std::string::npos) << after;
    // K keeps the later 3 and does not go back to the 1 from before the run.
    EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\Software\\Keep]\r\n\"K\"=\"3\"\r\n"), std::string::npos) << after;
}

TEST_F(UndoSafety, ACreatedDirectoryThatGainedAFileIsRefusedBeforeAnythingChanges) {
    Record([&] {
        EXPECT_EQ(kernel::CreateDirectory("C:\\App"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\App\\a.txt", "a"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\b.txt", "b"), 0u);
    });
    WriteHostFile(C("App/user.txt"), "the user's");
    const Tree changed = Snapshot();

    std::string messages;
    Refused(Machine(), false, &messages);
    // The message is attached to the directory, not the added file: removing C:\App is the step
    // that user.txt prevents.
    EXPECT_EQ(messages, "C:\\App (" + C("App").string() +
                            ") was changed after run 1: it holds \"user.txt\", which the run did not make\n");
    EXPECT_EQ(Snapshot(), changed) << "a refused undo changed the machine";

    // Force removes what the run made, including a.txt beside the user's file, and returns false
    // because App has to stay for user.txt.
    EXPECT_FALSE(Undo(std::nullopt, true, &messages)) << messages;
    EXPECT_FALSE(Exists(C("App/a.txt")));
    EXPECT_FALSE(Exists(C("b.txt")));
    EXPECT_EQ(ReadHostFile(C("App/user.txt")), "the user's");
}

// What an earlier undo already put back (or the user did) counts as done, so an undo that
// stopped half-way is finished by the next.
TEST_F(UndoSafety, AnEntryAlreadyAsBeforeTheRunCountsAsDone) {
    Place("old.txt", "old");
    const Tree before = Snapshot();
    Record([&] {
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\old.txt", "new"), 0u);
        EXPECT_EQ(kernel::FileReplacement::Replace("C:\\a.txt", "a"), 0u);
        EXPECT_EQ(kernel::CreateDirectory("C:\\Made"), 0u);
    });
    // Does part of the undo by hand. Both entries now match the state before the run, so they are
    // no conflict, and only old.txt is left to restore.
    fs::remove(C("a.txt"));
    fs::remove(C("Made"));
    std::string messages;
    // No force is needed, and the result is true although two of the three entries were already
    // done.
    EXPECT_TRUE(Undo(std::nullopt, false, &messages)) << messages;
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(UndoSafety, TheTemporariesOfAKilledRunGoWithIt) {
    Place("keep.txt", "old");
    // The temporaries carry the id of this process, which did the recording, and not the ended
    // child's id that AbandonRunLog puts in the log's name.
    const std::string pid = std::to_string(::getpid());
    const RunId run = Record(
        [&] {
            EXPECT_EQ(kernel::CreateDirectory("C:\\App"), 0u);
            // Two copies cut off mid-file: each replacement's hidden temporary stays behind.
            for (const char* path : {"C:\\App\\big.txt", "C:\\keep.txt"}) {
                auto replacement = kernel::FileReplacement::Begin(path);
                ASSERT_TRUE(replacement.Ok());
            }
            // Written by hand to stand for half-finished copies. One lies in a directory the run
            // made, the other beside a file that existed before, so the two are cleaned up under
            // different conditions.
            WriteHostFile(C("App/.big.txt.~" + pid + "-90"), "half");
            WriteHostFile(C(".keep.txt.~" + pid + "-91"), "half");
        },
        false);
    AbandonRunLog(Machine(), run);
    // Another process's temporary is not the run's to remove.
    WriteHostFile(C(".keep.txt.~1-5"), "someone else's");

    std::string messages;
    EXPECT_TRUE(Undo(std::nullopt, false, &messages)) << messages;
    // App can go only after the temporary in it has been deleted, because a directory must be
    // empty to be removed.
    EXPECT_FALSE(Exists(C("App")));
    EXPECT_FALSE(Exists(C(".keep.txt.~" + pid + "-91")));
    EXPECT_EQ(ReadHostFile(C("keep.txt")), "old");
    // Its name differs from the run's own leftovers in the process id, 1, and the number after it,
    // so matching on ".keep.txt.~" alone would delete too much.
    EXPECT_TRUE(Exists(C(".keep.txt.~1-5")));
}

}  // namespace
}  // namespace platform::journal
