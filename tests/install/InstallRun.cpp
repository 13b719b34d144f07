/*
 * Makes the input of an installation test, runs the engine on it and reads back what the run left.
 * RunClean adds the closing exit and goes through Run, which writes the script before it starts
 * the engine. LogLines reads the file named by the logfile line that Run puts in front, so it
 * needs a run before it.
 */
#include "InstallRun.h"

#include "install/bunch/ArchiveFile.h"
#include "install/bunch/BunchWriter.h"

#include <fstream>
#include <sstream>

namespace install::test {

namespace fs = std::filesystem;

std::string BunchArchive(const std::vector<Member>& members) {
    bunch::MemoryArchiveFile file;
    bunch::BunchWriter writer(file);
    for (const Member& member : members) {
        // The span looks into the member's own string; its length comes from size(), so zero bytes
        // in the content count too.
        const auto* data = reinterpret_cast<const std::uint8_t*>(member.content.data());
        auto written = writer.AddMember({member.name, member.fatDate, member.fatTime},
                                        std::span<const std::uint8_t>(data, member.content.size()), member.stored);
        EXPECT_TRUE(written.Ok()) << member.name;
    }
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

e2e::RunResult InstallRun::Run(const std::vector<std::string>& lines, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"logfile 'C:\\setup.log' 'w'"};
    all.insert(all.end(), lines.begin(), lines.end());
    run_.WriteScript(e2e::Lines(all));
    e2e::RunResult result = run_.Run(arguments);
    e2e::ExpectEndedNormally(result);
    return result;
}

void InstallRun::RunClean(const std::vector<std::string>& lines, const std::string& stdErr,
                          const std::vector<std::string>& arguments) {
    std::vector<std::string> all = lines;
    all.push_back("exit");
    const e2e::RunResult result = Run(all, arguments);
    EXPECT_EQ(result.stdErr, stdErr);
    EXPECT_EQ(result.exitCode, 0);
}

std::vector<std::string> InstallRun::LogLines() const {
    std::istringstream text(e2e::ReadHostFile(C("setup.log")));
    std::vector<std::string> lines;
    // The log is written in text mode: CR LF line ends, as on Windows.
    for (std::string line; std::getline(text, line);) {
        if (line.ends_with('\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void InstallRun::MakeReadOnly(const fs::path& path) {
    // With remove, only the write bits go; without it these bits would replace all the others.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

void InstallRun::ExpectSameTime(const fs::path& copy, const fs::path& original) {
    // The copy may be the earlier or the later one, hence the absolute value below.
    const auto difference = fs::last_write_time(copy) - fs::last_write_time(original);
    EXPECT_LT(std::chrono::abs(difference), std::chrono::nanoseconds(100)) << copy;
}

}  // namespace install::test
