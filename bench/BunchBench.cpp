// Benchmarks of bunch archives: LZW decoding and encoding throughput side by side with
// ncompress's uncompress and compress on the same data, and the time to extract one
// small member from an archive of thousands of members and over 1 GiB against the time
// to extract all of it. Run by bench/run-bunch.sh.
#include "install/bunch/ArchiveFile.h"
#include "install/bunch/BunchRec.h"
#include "install/bunch/BunchWriter.h"
#include "install/bunch/Lzw.h"
#include "install/bunch/LzwEncoder.h"
#include "platform/kernel/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using namespace install::bunch;
using Bytes = std::vector<std::uint8_t>;

// Takes its own copy to sort, so the callers' lists keep their run order. An even count averages
// the two middle values: 1, 2, 4 and 8 give 3. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The times of every run, in seconds: wall, and user + system of the work alone.
struct Timing {
    // Keep adds to both lists at once, so one index means one run in both. MedianRatio needs that
    // order to pair the runs of two timings.
    std::vector<double> walls;
    std::vector<double> cpus;
    void Keep(double w, double c) {
        walls.push_back(w);
        cpus.push_back(c);
    }
    double Wall() const { return Median(walls); }
    double Cpu() const { return Median(cpus); }
};

// The median of the run-by-run ratios theirs / ours: runs made at nearly the same moment
// are compared, so that a machine whose speed drifts disturbs the ratio little.
double MedianRatio(const std::vector<double>& theirs, const std::vector<double>& ours) {
    // With theirs 3, 6, 3 and ours 1, 2, 3 the ratios are 3, 3 and 1, so the result is 3, where
    // dividing the two medians would give 1.5. Runs past the end of the shorter list are dropped.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < theirs.size() && i < ours.size(); ++i) ratios.push_back(theirs[i] / ours[i]);
    return Median(ratios);
}

// Rows for bench/print-table.sh (measure, ours, peer, ratio, goal), when asked for.
FILE* rows = nullptr;

// Writes one tab-separated line, or nothing without --rows. The goal is text for the reader: no
// code here compares the ratio with it.
void TableRow(const std::string& measure, const std::string& ours, const std::string& peer, double ratio,
              const char* goal) {
    if (rows == nullptr) return;
    std::fprintf(rows, "%s\t%s\t%s\t%.4f\t%s\n", measure.c_str(), ours.c_str(), peer.c_str(), ratio, goal);
}

// Starts on construction, so the place of its declaration marks where the timed work begins.
// std::clock counts the processor time of this process, not of the programs it starts; those go
// through TimeCommand.
struct Stopwatch {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    double Wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
    double Cpu() const { return double(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

// CodecBenchmark compares its title with this constant to choose the label of its table rows.
const std::string GeneratedTitle = "Generated corpus (text, records, skewed bytes)";

std::string Shell(const std::string& s) { return "'" + s + "'"; }

// Runs a shell command with its output to /dev/null and returns its wall and CPU time
// (user + system of the command, as bash's time reports them).
bool TimeCommand(const std::string& command, const fs::path& work, double& wall, double& cpu) {
    const fs::path script = work / "time.sh";
    const fs::path report = work / "time.txt";
    {
        // TIMEFORMAT belongs to bash, so the command goes into a script for bash instead of
        // straight to the shell of std::system. The command's own error output is discarded inside
        // the braces, which leaves the report to the three numbers. The block closes the script
        // before bash reads it.
        std::ofstream out(script);
        out << "TIMEFORMAT='%3R %3U %3S'\n{ time " << command << " > /dev/null 2> /dev/null ; } 2> "
            << Shell(report.string()) << "\n";
    }
    std::error_code ignored;
    // Without this, a run in which bash wrote no report would be read as the times of the run
    // before.
    fs::remove(report, ignored);
    // compress exits with 2 when the data did not shrink; the times count all the same.
    std::system(("bash " + Shell(script.string())).c_str());
    std::ifstream in(report);
    double user = 0, system = 0;
    // The order is that of TIMEFORMAT: "1.204 1.150 0.040" gives a wall time of 1.204 and a CPU
    // time of 1.190. Only a report that cannot be read counts as a failure, not the command's exit
    // status.
    if (!(in >> wall >> user >> system)) {
        std::cerr << "bunch_bench: cannot time: " << command << "\n";
        return false;
    }
    cpu = user + system;
    return true;
}

void WriteFile(const fs::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The generated corpus: a third text made of words, a third records of small numbers
// (like tables in binaries), a third bytes of a skewed distribution.
Bytes GeneratedCorpus(std::size_t size) {
    static const char* words[] = {"setup ",  "engine ",  "copy ",     "file ",      "archive ", "member ",
                                  "the ",    "a ",       "of ",       "network ",   "client ",  "registry ",
                                  "\r\n",    "windows ", "install ",  "directory ", "path ",    "disk ",
                                  "dialog ", "button ",  "progress ", "version ",   "system ",  "profile "};
    // The fixed seed makes calls with equal sizes return equal bytes, which is why
    // BigArchiveBenchmark has to rotate its texts to make them differ.
    std::mt19937 rng(1234);
    Bytes out;
    out.reserve(size + 64);
    while (out.size() < size) {
        const std::size_t part = std::min<std::size_t>(size - out.size(), 1 << 20);
        const std::size_t end = out.size() + part;
        // Parts are 1 MiB long, so the size shifted by 20 bits is the number of the part: words at
        // 0, records at 1 MiB, skewed bytes at 2 MiB, words again at 3 MiB. A corpus of 1 MiB or
        // less is therefore all words and numbers.
        switch ((out.size() >> 20) % 3) {
        case 0:
            while (out.size() < end) {
                const char* w = words[rng() % (sizeof words / sizeof *words)];
                out.insert(out.end(), w, w + std::strlen(w));
                if (rng() % 5 == 0) {
                    const std::string number = std::to_string(rng() % 100000) + " ";
                    out.insert(out.end(), number.begin(), number.end());
                }
            }
            break;
        case 1:
            while (out.size() < end) {
                // A number below 64, a multiple of 16 from 0x400000 to 0x40FFF0, a zero and a
                // number below 3: at least 11 of the 16 bytes are zero.
                const std::uint32_t record[4] = {std::uint32_t(rng() % 64),
                                                 std::uint32_t(0x400000 + (rng() % 4096) * 16), 0,
                                                 std::uint32_t(rng() % 3)};
                const auto* b = reinterpret_cast<const std::uint8_t*>(record);
                out.insert(out.end(), b, b + sizeof record);
            }
            break;
        default: {
            // Value k comes with probability 0.08 * 0.92^k, so small bytes dominate, with a mean
            // of 11.5; the rare draws above 255 are held to 255.
            std::geometric_distribution<int> skew(0.08);
            while (out.size() < end) out.push_back(std::uint8_t(std::min(skew(rng), 255)));
        }
        }
        // Cuts what the last word or record wrote past the end, so that the next part starts on a
        // whole MiB, as the shift in the switch needs.
        out.resize(end);
    }
    return out;
}

// Reads in the manner of fread from bytes it does not own, so the vector must outlive it. The
// position moves on with each call, and at the end of the bytes Read returns 0.
struct MemorySource {
    const Bytes* bytes;
    std::size_t at = 0;
    static std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* source) {
        auto& s = *static_cast<MemorySource*>(source);
        const std::size_t n = std::min(size * count, s.bytes->size() - s.at);
        std::memcpy(buffer, s.bytes->data() + s.at, n);
        s.at += n;
        return n / size;
    }
};

// MB means 10^6 bytes here, while corpus sizes are given in MiB: 48 MiB in half a second prints as
// 100.7 MB/s.
std::string Rate(std::size_t bytes, double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%7.1f MB/s", double(bytes) / 1e6 / seconds);
    return text;
}

std::string Ratio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%5.2fx", ratio);
    return text;
}

// Speeds come from the median times but speed-ups from the run-by-run ratios, so a speed-up need
// not equal the quotient of the two speeds beside it.
void Row(const char* what, std::size_t bytes, const Timing& ours, const Timing& theirs) {
    std::printf("  %-34s %s  %s   %s (CPU)   %s (wall)\n", what, Rate(bytes, ours.Cpu()).c_str(),
                Rate(bytes, theirs.Cpu()).c_str(), Ratio(MedianRatio(theirs.cpus, ours.cpus)).c_str(),
                Ratio(MedianRatio(theirs.walls, ours.walls)).c_str());
}

// Decoding and encoding of one corpus, ours and ncompress's alternately, best of runs.
bool CodecBenchmark(const std::string& title, const Bytes& data, const fs::path& work, int runs) {
    const fs::path plain = work / "corpus.bin";
    const fs::path classic = work / "corpus.bin.Z";
    const fs::path archive = work / "corpus.bch";
    WriteFile(plain, data);
    // Made once and outside the timing: this file feeds uncompress, and the archive made below
    // feeds "bunch test", in each run.
    std::system(("compress -c " + Shell(plain.string()) + " > " + Shell(classic.string())).c_str());
    const std::string tool = BUNCH_TOOL;
    std::error_code ignored;
    fs::remove(archive, ignored);
    if (std::system((Shell(tool) + " create " + Shell(archive.string()) + " " + Shell(plain.string()) + " 2> /dev/null")
                        .c_str()) != 0) {
        std::cerr << "bunch_bench: bunch create failed\n";
        return false;
    }

    Timing decodeOurs, decodeTheirs, encodeOurs, encodeTheirs, testOurs, createOurs, createTheirs;
    Bytes stream;
    Bytes buffer(16384);
    for (int run = 0; run < runs; ++run) {
        {
            // The stream encoded here is what the next block decodes, and the last run's stream
            // gives the percentage printed after the loop.
            Stopwatch w;
            stream = LzwEncode(data);
            encodeOurs.Keep(w.Wall(), w.Cpu());
        }
        {
            Stopwatch w;
            MemorySource source{&stream};
            auto s = lzwOpen(&source, MemorySource::Read);
            std::size_t total = 0;
            while (std::size_t n = lzwRead(*s, buffer.data(), buffer.size())) total += n;
            // The clock stops before the length check. The read loop ends at the first 0, so
            // without the check a stream that broke off early would pass as a fast run. Lengths
            // are compared, not contents.
            decodeOurs.Keep(w.Wall(), w.Cpu());
            if (total != data.size()) {
                std::cerr << "bunch_bench: the decoder delivered " << total << " bytes of " << data.size() << "\n";
                return false;
            }
        }
        double wall = 0, cpu = 0;
        if (!TimeCommand("uncompress -c " + Shell(classic.string()), work, wall, cpu)) return false;
        decodeTheirs.Keep(wall, cpu);
        if (!TimeCommand("compress -c " + Shell(plain.string()), work, wall, cpu)) return false;
        encodeTheirs.Keep(wall, cpu);
        // Times the tool as a whole process, start-up and file reading included, as for
        // uncompress; lzwRead above works in memory alone.
        if (!TimeCommand(Shell(tool) + " test " + Shell(archive.string()), work, wall, cpu)) return false;
        testOurs.Keep(wall, cpu);
        // A name of its own, so that create does not write over the archive that test reads in the
        // next run.
        const fs::path scratch = work / "scratch.bch";
        if (!TimeCommand(Shell(tool) + " create " + Shell(scratch.string()) + " " + Shell(plain.string()), work, wall,
                         cpu))
            return false;
        createOurs.Keep(wall, cpu);
    }
    const auto classicSize = fs::file_size(classic);
    std::printf("\n%s: %.1f MiB; compressed to %.1f%% by bunch (14-bit codes), %.1f%% by compress (16-bit)\n",
                title.c_str(), double(data.size()) / 1048576.0, 100.0 * double(stream.size()) / double(data.size()),
                100.0 * double(classicSize) / double(data.size()));
    std::printf("  %-34s %12s  %12s   %s\n", "", "bunch", "ncompress", "speed-up of bunch over ncompress");
    Row("decode: lzwRead | uncompress", data.size(), decodeOurs, decodeTheirs);
    Row("decode: bunch test | uncompress", data.size(), testOurs, decodeTheirs);
    Row("encode: LzwEncode | compress", data.size(), encodeOurs, encodeTheirs);
    Row("encode: bunch create* | compress", data.size(), createOurs, encodeTheirs);
    std::printf("  (* reads the file, writes the archive and waits for fsync; compress writes to /dev/null)\n");
    char size[32];
    std::snprintf(size, sizeof size, " (%.0f MiB)", double(data.size()) / 1048576.0);
    // The generated corpus is labelled by its size, as in "LZW decode, lzwRead (48 MiB)", an input
    // file by its title, as in "LZW decode, lzwRead of notes.txt".
    const std::string corpus = title == GeneratedTitle ? size : " of " + title;
    // Rate pads its number for the printed columns; the table takes the text without the leading
    // spaces.
    auto cpuRate = [&](const Timing& t) {
        std::string rate = Rate(data.size(), t.Cpu());
        return rate.substr(rate.find_first_not_of(' '));
    };
    TableRow("LZW decode, lzwRead" + corpus, cpuRate(decodeOurs), cpuRate(decodeTheirs) + " (uncompress)",
             MedianRatio(decodeTheirs.cpus, decodeOurs.cpus), ">= 1.5");
    TableRow("  the bunch tool: bunch test", cpuRate(testOurs), cpuRate(decodeTheirs) + " (uncompress)",
             MedianRatio(decodeTheirs.cpus, testOurs.cpus), "-");
    TableRow("LZW encode, LzwEncode" + corpus, cpuRate(encodeOurs), cpuRate(encodeTheirs) + " (compress)",
             MedianRatio(encodeTheirs.cpus, encodeOurs.cpus), ">= 1.3");
    TableRow("  the bunch tool: bunch create, with fsync", cpuRate(createOurs), cpuRate(encodeTheirs) + " (compress)",
             MedianRatio(encodeTheirs.cpus, createOurs.cpus), "-");
    fs::remove(plain, ignored);
    fs::remove(classic, ignored);
    fs::remove(archive, ignored);
    fs::remove(work / "scratch.bch", ignored);
    return true;
}

// The big archive: members alternate between stored pseudo-random data and compressed
// text, so the archive is large on disk and extracting it all means decoding much.
// Member 7 of every 8 is small; the one wanted lies near the end.
bool BigArchiveBenchmark(const fs::path& work, int members, int runs) {
    const fs::path path = work / "big.bch";
    std::vector<Bytes> texts, randoms, streams;
    for (unsigned i = 0; i < 8; ++i) {
        // The corpus is the same 1 MiB on each pass; turning it by i * 100003 bytes gives eight
        // texts with different starts. The largest turn, 700021, stays below the length of
        // 1048576, as std::rotate needs.
        Bytes text = GeneratedCorpus(1 << 20);
        std::rotate(text.begin(), text.begin() + i * 100003, text.end());
        streams.push_back(LzwEncode(text));
        texts.push_back(std::move(text));
        std::mt19937 rng(i);
        Bytes random(256 << 10);
        for (auto& b : random) b = std::uint8_t(rng());
        randoms.push_back(std::move(random));
    }
    const Bytes small = GeneratedCorpus(3000);
    // The member count must be a multiple of 8 and at least 16, for only numbers with remainder 7
    // are small members: 4800 gives small-4791.txt, as 4791 = 598 * 8 + 7. With other counts the
    // name is not in the archive and the function returns false.
    const std::string wanted = "small-" + std::to_string(members - 9) + ".txt";
    {
        // The enclosing block ends the writer and the file's owner before the size is taken and
        // the archive is read back.
        auto file = kernel::File::CreateHost(fs::absolute(path), kernel::GENERIC_WRITE, kernel::CREATE_ALWAYS);
        if (!file) {
            std::cerr << "bunch_bench: cannot create '" << path.string() << "'\n";
            return false;
        }
        KernelArchiveFile out(std::move(*file));
        BunchWriter writer(out);
        for (int i = 0; i < members; ++i) {
            Bytes front;
            std::string name;
            const Bytes* data = nullptr;
            StorageMethod method = StorageMethod::Stored;
            std::uint32_t unpacked = 0;
            // Of eight members in a row four are random, three are text and one is small. With
            // 4800 members, 2400 random ones of 256 KiB and 1800 texts of 1 MiB unpack to 2400
            // MiB, besides the small ones.
            if (i % 8 == 7) {
                name = "small-" + std::to_string(i) + ".txt";
                if (!writer.AddMember({name}, small, false)) return false;
                continue;
            }
            if (i % 2 == 0) {
                name = "random-" + std::to_string(i) + ".bin";
                data = &randoms[std::size_t(i / 2) % 8];
                unpacked = std::uint32_t(data->size());
            } else {
                name = "text-" + std::to_string(i) + ".txt";
                data = &streams[std::size_t(i / 2) % 8];
                method = StorageMethod::Lzw;
                unpacked = std::uint32_t(texts[std::size_t(i / 2) % 8].size());
            }
            // The compressed streams are made once and written many times.
            const MemberHeader h =
                MemberHeader::Make(method, name.size() + 1, unpacked, std::uint32_t(data->size()), 0x5A21, 0);
            // A member is written as its header, its name with a closing zero, then its data. That
            // zero is the reason for name.size() + 1 in the header.
            front.assign(h.bytes.begin(), h.bytes.end());
            front.insert(front.end(), name.begin(), name.end());
            front.push_back(0);
            if (!out.Write(front.data(), front.size()) || !out.Write(data->data(), data->size())) return false;
        }
    }
    const auto archiveSize = fs::file_size(path);

    // Opens the archive afresh on each call, so the opening is part of the time; an empty name
    // takes all members. A match does not end the loop: the walk goes on to the last member, so
    // the time for one includes stepping over the others.
    auto extract = [&path](const std::string& only, std::uint64_t& bytes, std::size_t& count) {
        auto file = kernel::File::CreateHost(fs::absolute(path), kernel::GENERIC_READ, kernel::OPEN_EXISTING);
        auto r = OpenBunch(std::make_unique<KernelArchiveFile>(std::move(*file)), DefaultClusterSize);
        static std::uint8_t buffer[16384];
        bytes = 0;
        count = 0;
        while (const char* name = NextMember(*r)) {
            if (!only.empty() && !MemberNameEquals(only, name)) continue;
            count += 1;
            while (std::size_t n = ReadMember(*r, buffer, sizeof buffer)) bytes += n;
        }
    };
    Timing one, all;
    std::uint64_t oneBytes = 0, allBytes = 0;
    std::size_t oneCount = 0, allCount = 0;
    for (int run = 0; run < runs; ++run) {
        Stopwatch w1;
        extract(wanted, oneBytes, oneCount);
        one.Keep(w1.Wall(), w1.Cpu());
        Stopwatch w2;
        extract({}, allBytes, allCount);
        all.Keep(w2.Wall(), w2.Cpu());
    }
    double toolWall = 0, toolCpu = 0;
    const fs::path outDir = work / "one";
    // Timed once and only printed; a failure here does not change the function's result.
    TimeCommand(Shell(BUNCH_TOOL) + " extract " + Shell(path.string()) + " " + Shell(outDir.string()) + " " + wanted,
                work, toolWall, toolCpu);
    std::printf("\nBig archive: %d members, %.2f GiB on disk, %.2f GiB unpacked (in the page cache)\n", members,
                double(archiveSize) / 1073741824.0, double(allBytes) / 1073741824.0);
    char label[96];
    std::snprintf(label, sizeof label, "extract all %zu members", allCount);
    std::printf("  %-40s %8.3f s wall  %8.3f s CPU\n", label, all.Wall(), all.Cpu());
    std::snprintf(label, sizeof label, "extract %s (%llu bytes)", wanted.c_str(),
                  static_cast<unsigned long long>(oneBytes));
    std::printf("  %-40s %8.3f s wall  %8.3f s CPU   %.2f%% of all (wall), %.2f%% (CPU)\n", label, one.Wall(),
                one.Cpu(), 100.0 * one.Wall() / all.Wall(), 100.0 * one.Cpu() / all.Cpu());
    char ours[32], theirs[48], measure[96];
    std::snprintf(ours, sizeof ours, "%.3f s", one.Wall());
    std::snprintf(theirs, sizeof theirs, "%.3f s (all members)", all.Wall());
    std::snprintf(measure, sizeof measure, "one member of %d, archive of %.2f GiB", members,
                  double(archiveSize) / 1073741824.0);
    // The ratio tells how many times longer all members take than one: 5 s against 0.1 s gives 50,
    // the same as 2.00% in the line printed above. No ncompress time enters it.
    TableRow(measure, ours, theirs, MedianRatio(all.walls, one.walls), "-");
    std::printf("  %-40s %8.3f s wall  %8.3f s CPU\n", "the same member with the bunch tool", toolWall, toolCpu);
    std::error_code ignored;
    fs::remove(path, ignored);
    fs::remove_all(outDir, ignored);
    // Judged by the last run: exactly one member bore the name and it gave as many bytes as were
    // put in. The contents are not compared.
    return oneCount == 1 && oneBytes == small.size();
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work = fs::temp_directory_path() / "bunch-bench";
    std::size_t corpusMiB = 48;
    int runs = 5;
    int members = 4800;
    std::vector<std::string> inputs;
    std::string rowsPath;
    bool codec = true, archive = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Holds i by reference and steps it onto the value, so that the loop does not take the
        // value for an option. A missing value ends the program with 2.
        auto value = [&](const char* name) -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "bunch_bench: " << name << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--work")
            work = value("--work");
        else if (a == "--size")
            corpusMiB = std::stoul(value("--size"));
        else if (a == "--runs")
            runs = std::stoi(value("--runs"));
        else if (a == "--members")
            members = std::stoi(value("--members"));
        else if (a == "--input")
            inputs.push_back(value("--input"));
        else if (a == "--rows")
            rowsPath = value("--rows");
        else if (a == "--codec-only")
            archive = false;
        else if (a == "--archive-only")
            codec = false;
        else {
            std::cout << "usage: bunch_bench [--work DIR] [--size MiB] [--runs N] [--members N]\n"
                         "                   [--input FILE]... [--codec-only | --archive-only] [--rows FILE]\n"
                         "Speed-ups are ncompress's time divided by ours: above 1 means bunch is faster.\n"
                         "CPU times count only the work (for the programs: their user and system time),\n"
                         "so other load on the machine disturbs them little. Ours and ncompress's runs\n"
                         "alternate; times are medians of the runs, speed-ups medians of the run-by-run\n"
                         "ratios. --rows appends the table rows of bench/run-all.sh to FILE.\n";
            // An unknown option prints the same usage as --help but ends with 2.
            return a == "--help" ? 0 : 2;
        }
    }
    fs::create_directories(work);
    // The file is opened only when --rows was given; otherwise rows stays null and TableRow does
    // nothing.
    if (!rowsPath.empty() && (rows = std::fopen(rowsPath.c_str(), "a")) == nullptr) {
        std::cerr << "bunch_bench: cannot open '" << rowsPath << "'\n";
        return 2;
    }
    SetLzwMessageHandler(nullptr);
    bool ok = true;
    if (codec) {
        // The shift turns MiB into bytes, 48 into 50331648. After a failure the && skips the
        // benchmarks that follow, while the removal of the timing files below still runs.
        ok = ok && CodecBenchmark(GeneratedTitle, GeneratedCorpus(corpusMiB << 20), work, runs);
        for (const auto& input : inputs) ok = ok && CodecBenchmark(input, ReadFile(input), work, runs);
    }
    if (archive) ok = ok && BigArchiveBenchmark(work, members, runs);
    std::error_code ignored;
    fs::remove(work / "time.txt", ignored);
    fs::remove(work / "time.sh", ignored);
    if (rows != nullptr) std::fclose(rows);
    return ok ? 0 : 1;
}
