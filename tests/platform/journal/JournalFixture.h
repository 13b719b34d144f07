// A fresh machine whose runs are recorded in process: work recorded as a run, its plan, its
// undo, and the trees and registry they are compared by.
#pragma once

#include "tests/support/MachineFixture.h"
#include "tests/support/TreeSnapshot.h"

#include "platform/journal/ChangeReport.h"
#include "platform/journal/Recorder.h"
#include "platform/journal/Undo.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <sstream>
#include <string>

namespace platform::journal::test {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
namespace reg = platform::registry;

// Everything undo promises to restore of the entries below drive C:.
using test_support::Tree;

class Journal : public kernel::test::MachineFixture {
protected:
    fs::path Machine() const { return temporary_ / "machine"; }

    Tree Snapshot() const { return test_support::SnapshotTree(C()); }

    static std::string Registry() {
        std::ostringstream out;
        reg::ExportRegFile(out, "");
        return out.str();
    }

    static void SetTime(const fs::path& path, std::time_t seconds) {
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    void Place(const std::string& relative, const std::string& content, std::time_t time = 866462400) {
        fs::create_directories(C(relative).parent_path());
        WriteHostFile(C(relative), content);
        SetTime(C(relative), time);
    }

    static void SetValue(reg::HKEY key, const std::string& name, const std::string& text) {
        ASSERT_EQ(reg::RegSetValueEx(key, name, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(text.c_str()),
                                     static_cast<reg::DWORD>(text.size() + 1)),
                  0u);
    }

    static reg::HKEY CreateKey(const std::string& path) {
        reg::HKEY key = 0;
        EXPECT_EQ(reg::RegCreateKeyEx(reg::HKEY_LOCAL_MACHINE, path, "", 0, reg::KEY_ALL_ACCESS, &key, nullptr), 0u);
        return key;
    }

    // Records the work as one run that ends with exit code 0, or is cut off.
    template <typename Work>
    RunId Record(Work&& work, bool end = true) {
        Recorder recorder("D:\\setup.dat", {"/X:1"});
        work();
        if (end) recorder.EndRun(0);
        return recorder.Run();
    }

    std::string PlanText(RunId run) {
        JournalDatabase database(Machine(), JournalDatabase::Mode::Read);
        std::ostringstream out;
        WritePlanText(out, BuildChangePlan(database, run));
        return out.str();
    }

    bool Undo(std::optional<RunId> run, bool force, std::string* messages = nullptr) {
        std::ostringstream out;
        std::ostringstream errors;
        const bool complete = UndoRun(Machine(), {run, force}, out, errors);
        if (messages != nullptr) *messages = errors.str();
        return complete;
    }
};

// Makes the log of the run look like that of an engine that was killed: it names a process
// that has ended (a child), so the next reader of the journal moves it in.
inline void AbandonRunLog(const fs::path& machine, RunId run) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const fs::path journal = machine / "journal";
    const std::string prefix = "run-" + std::to_string(run) + ".";
    fs::rename(journal / (prefix + std::to_string(::getpid()) + ".log"),
               journal / (prefix + std::to_string(gone) + ".log"));
}

}  // namespace platform::journal::test
