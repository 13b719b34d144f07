// Another program of the machine swaps a directory for a link that leads out of the machine while
// the engine writes into it: whatever the command, nothing the engine writes lands outside.
#include "install/bunch/ArchiveFile.h"
#include "install/bunch/BunchWriter.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include <fcntl.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Runs per command kind; each run writes several new names, so that a run has several chances to
// meet the swap between the engine's look at the directory and its write.
constexpr int kRuns = 50;
constexpr int kWritesPerRun = 8;

// The content the commands copy: a multiple of 8 bytes, so that the compressed form below is
// whole groups.
const std::string kContent = "race content, 32 bytes of it...\n";

bool Exchange(const fs::path& a, const fs::path& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// The file in the compression format of the Windows distribution disks (SZDD), every byte a
// literal: a flag byte of eight literals before each eight bytes.
std::string SzddOf(const std::string& content, char lastCharacter) {
    std::string bytes("SZDD\x88\xf0\x27\x33", 8);
    bytes += 'A';
    bytes += lastCharacter;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((content.size() >> shift) & 0xff);
    for (std::size_t at = 0; at < content.size(); at += 8) {
        bytes += '\xff';
        bytes += content.substr(at, 8);
    }
    return bytes;
}

std::string BunchOf(int members) {
    install::bunch::MemoryArchiveFile file;
    install::bunch::BunchWriter writer(file);
    for (int i = 1; i <= members; ++i) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(kContent.data());
        const bool written = writer
                                 .AddMember({"m" + std::to_string(i) + ".txt"},
                                            std::span<const std::uint8_t>(data, kContent.size()), false)
                                 .Ok();
        EXPECT_TRUE(written) << "member " << i;
    }
    return std::string(file.Bytes().begin(), file.Bytes().end());
}

// The lines made for each of the writes of a run, numbered from 1.
std::vector<std::string> ForEachWrite(const std::function<std::vector<std::string>(const std::string&)>& lines) {
    std::vector<std::string> all;
    for (int i = 1; i <= kWritesPerRun; ++i) {
        const auto some = lines(std::to_string(i));
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// Exchanges two host entries (the machine's directory and a link) as fast as it can, from its
// construction to its destruction, and leaves them as it found them.
class Swapper {
public:
    Swapper(fs::path directory, fs::path link)
        : directory_(std::move(directory)), link_(std::move(link)), thread_([this] {
              while (!stop_.load(std::memory_order_relaxed))
                  if (Exchange(directory_, link_)) exchanges_.fetch_add(1, std::memory_order_relaxed);
          }) {}
    ~Swapper() {
        stop_ = true;
        thread_.join();
        if (fs::is_symlink(directory_)) Exchange(directory_, link_);
    }
    Swapper(const Swapper&) = delete;
    Swapper& operator=(const Swapper&) = delete;

    int Exchanges() const { return exchanges_.load(); }

private:
    fs::path directory_;
    fs::path link_;
    std::atomic<bool> stop_{false};
    std::atomic<int> exchanges_{0};
    std::thread thread_;
};

struct RaceCase {
    std::string name;
    // Media and machine files the script needs.
    std::function<void(const EngineRun&)> prepare;
    // The script, which writes below C:\APP\SUB; "exit" follows it.
    std::vector<std::string> lines;
    // A file (relative to SUB) that a run without the race makes: the script really writes there.
    std::string written;
};

void PrintTo(const RaceCase& raceCase, std::ostream* out) { *out << raceCase.name; }

void WriteSource(const EngineRun& run) { run.WriteMediaFile("a.txt", kContent); }

class PathRace : public testing::TestWithParam<RaceCase> {
protected:
    void SetUp() override {
        run_.InitMachine();
        GetParam().prepare(run_);
        std::vector<std::string> lines = GetParam().lines;
        lines.push_back("exit");
        run_.WriteScript(Lines(lines));
        fs::create_directories(Sub());
        fs::create_directories(Outside());
        fs::create_symlink(Outside(), Link());
        if (!Exchange(Sub(), Link()) || !Exchange(Sub(), Link()))
            GTEST_SKIP() << "the file system of the temporary directory cannot exchange a directory with a link: "
                         << std::strerror(errno);
    }

    fs::path Sub() const { return run_.DriveC() / "APP" / "SUB"; }
    // Outside the machine: the link lives beside it and leads to a directory beside it.
    fs::path Outside() const { return run_.Root() / "outside"; }
    fs::path Link() const { return run_.Root() / "link-out"; }

    static std::vector<std::string> Tree(const fs::path& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(directory))
            names.push_back(fs::relative(entry.path(), directory).string());
        return names;
    }

    // Back to an empty SUB, and an empty outside directory, for the next run.
    void Reset() const {
        fs::remove_all(Sub());
        fs::create_directories(Sub());
        for (const auto& entry : fs::directory_iterator(Outside())) fs::remove_all(entry.path());
    }

    EngineRun run_;
};

TEST_P(PathRace, NothingLandsOutsideTheMachine) {
    // Without the race the script writes into SUB, so a race that finds nothing outside is not
    // a script that wrote nowhere.
    const RunResult calm = run_.Run();
    ExpectEndedNormally(calm);
    ASSERT_EQ(calm.exitCode, 0) << calm.stdErr;
    ASSERT_TRUE(fs::exists(Sub() / GetParam().written)) << calm.stdErr;

    int landedRuns = 0;
    std::string landed;
    for (int attempt = 0; attempt < kRuns; ++attempt) {
        Reset();
        RunResult result;
        int exchanges = 0;
        {
            Swapper swapper(Sub(), Link());
            // The journal writes only below the machine's own directory, which nothing races.
            result = run_.Run({"--no-journal"});
            exchanges = swapper.Exchanges();
        }
        // The engine may end with its error box when the directory is gone from under it, but
        // never by a signal or a hang.
        ExpectEndedNormally(result);
        ASSERT_GT(exchanges, 0) << "the race did not run";
        ASSERT_TRUE(fs::is_directory(Sub()) && !fs::is_symlink(Sub()));
        const std::vector<std::string> outside = Tree(Outside());
        if (!outside.empty()) {
            ++landedRuns;
            if (landed.empty()) landed = "run " + std::to_string(attempt) + ": " + outside.front();
        }
    }
    EXPECT_EQ(landedRuns, 0) << "runs of " << kRuns << " that wrote outside the machine (first " << landed << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PathRace,
    testing::Values(
        RaceCase{"Copyfile", WriteSource, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"copyfile 'D:\\a.txt' 'C:\\APP\\SUB\\c" + i + ".txt'"};
                 }),
                 "c1.txt"},
        RaceCase{"CopyRun", WriteSource,
                 [] {
                     auto lines = ForEachWrite([](const std::string& i) {
                         return std::vector<std::string>{"copy 'D:\\a.txt' 'C:\\APP\\SUB\\c" + i + ".txt'"};
                     });
                     lines.push_back("docopies");
                     return lines;
                 }(),
                 "c1.txt"},
        RaceCase{"Unbunch",
                 [](const EngineRun& run) { run.WriteMediaFile("pack.bch", BunchOf(kWritesPerRun)); },
                 {"unbunch 'D:\\pack.bch' 'C:\\APP\\SUB'", "docopies"},
                 "m1.txt"},
        RaceCase{"Lzcopy",
                 [](const EngineRun& run) {
                     run.WriteDriveCFile("windows/system/setup.inf", "[disks]\n6=.,\"Disk 6\",disk6\n");
                     for (int i = 1; i <= kWritesPerRun; ++i)
                         run.WriteMediaFile("l" + std::to_string(i) + ".tx_", SzddOf(kContent, 't'));
                 },
                 [] {
                     auto lines = ForEachWrite([](const std::string& i) {
                         return std::vector<std::string>{"lzcopy '6:l" + i + ".txt' 'C:\\APP\\SUB\\l" + i + ".txt'"};
                     });
                     lines.push_back("docopies");
                     return lines;
                 }(),
                 "l1.txt"},
        RaceCase{"Vercopy", WriteSource, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"vercopy 'D:\\a.txt' 'C:\\APP\\SUB\\v" + i + ".dll'"};
                 }),
                 "v1.dll"},
        RaceCase{"Logfile", [](const EngineRun&) {}, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"logfile 'C:\\APP\\SUB\\setup" + i + ".log' 'w'",
                                                     "log 'line " + i + "'"};
                 }),
                 "setup1.log"},
        RaceCase{"Mkdir", [](const EngineRun&) {}, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"mkdir 'C:\\APP\\SUB\\d" + i + "\\inner'"};
                 }),
                 "d1/inner"},
        RaceCase{"Writefile", [](const EngineRun&) {}, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"writefile 'C:\\APP\\SUB\\w" + i + ".txt'", "line " + i, ".."};
                 }),
                 "w1.txt"},
        RaceCase{"Profiles", [](const EngineRun&) {}, ForEachWrite([](const std::string& i) {
                     return std::vector<std::string>{"inifile direct" + i + " 'C:\\APP\\SUB\\direct" + i + ".ini'",
                                                     "iniputvar direct" + i + " 'Section' 'Key' 'value'",
                                                     "inifile saved" + i + " 'C:\\APP\\SUB\\saved" + i + ".ini' load",
                                                     "iniputvar saved" + i + " 'Section' 'Key' 'value'",
                                                     "inifile saved" + i + " save"};
                 }),
                 "saved1.ini"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
