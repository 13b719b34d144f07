// A run of setup-engine for the file installation commands: media and a machine in a
// temporary directory, the log file of the run, and bunch archives made in memory.
#pragma once

#include "tests/support/EngineRun.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace install::test {

// What standard error shows of one copy run with its dialog: the program ends the dialog.
inline constexpr char kCopyDialogLine[] = "Dialog #108: 0\n";

struct Member {
    std::string name;
    std::string content;
    bool stored = false;
    std::uint16_t fatDate = 0x21;
    std::uint16_t fatTime = 0;
};

// The bytes of an archive holding the members in order.
std::string BunchArchive(const std::vector<Member>& members);

class InstallRun : public ::testing::Test {
protected:
    void SetUp() override { run_.InitMachine(); }

    // Runs the script lines behind a "logfile" line, with the arguments after the usual ones.
    e2e::RunResult Run(const std::vector<std::string>& lines, const std::vector<std::string>& arguments = {});
    // Runs the lines followed by "exit"; expects exit code 0 and only the given lines on
    // standard error.
    void RunClean(const std::vector<std::string>& lines, const std::string& stdErr = "",
                  const std::vector<std::string>& arguments = {});
    // The lines the run wrote to its log file.
    std::vector<std::string> LogLines() const;

    std::filesystem::path C(const std::string& relative) const { return run_.DriveC() / relative; }
    std::filesystem::path Media(const std::string& relative) const { return run_.MediaDir() / relative; }
    void Media(const std::string& relative, const std::string& content) const {
        run_.WriteMediaFile(relative, content);
    }
    static void MakeReadOnly(const std::filesystem::path& path);
    // File times of the machine have a resolution of 100 nanoseconds.
    static void ExpectSameTime(const std::filesystem::path& copy, const std::filesystem::path& original);

    e2e::EngineRun run_;
};

}  // namespace install::test
