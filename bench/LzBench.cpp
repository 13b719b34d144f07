// SZDD expansion through LZOpenFileA, LZCopy and LZClose, as a whole process that bench/run-lz.sh times against
// msexpand; also writes the compressible corpus that the script compresses with mscompress.
//   lz_bench corpus DIR MIB        writes text.txt, program.exe, table.dat, mixed.bin (MIB in all)
//   lz_bench expand OUTDIR FILE... expands each FILE (name ending in "_") to OUTDIR/NAME (the "_" dropped)
#include "platform/kernel/Machine.h"
#include "platform/lz/LzExpand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace lz = platform::lz;
namespace kernel = platform::kernel;

// Prose of a fixed vocabulary, common words far more often than rare ones, CR LF lines.
std::string Text(std::size_t size, std::mt19937& random) {
    // The words are drawn afresh on each call, so two calls share vocabulary only by chance.
    std::vector<std::string> words;
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(2, 9);
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        for (int n = length(random); n > 0; --n) word += static_cast<char>(letter(random));
        words.push_back(word);
    }
    std::string text;
    text.reserve(size + 100);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int column = 0;
    while (text.size() < size) {
        const double u = unit(random);
        // Cubing favours the front of the list: u = 0.5 gives index 500 of 4000, so about half of
        // the words come from the first 500. As u stays below 1, the index stays in range.
        const std::string& word = words[static_cast<std::size_t>(u * u * u * words.size())];
        text += word;
        column += static_cast<int>(word.size()) + 1;
        if (column > 70) {
            text += "\r\n";
            column = 0;
        } else {
            text += ' ';
        }
    }
    // The loop ends at or past the wanted size; the cut gives the exact length, even within a
    // word.
    text.resize(size);
    return text;
}

// Machine code's look: a few frequent instruction patterns with small immediates and addresses.
std::string Program(std::size_t size, std::mt19937& random) {
    // The lengths are given because of patterns such as "\x6A\x00": without one, the string would
    // end before the zero byte.
    static const std::vector<std::string> patterns = {std::string("\x55\x8B\xEC\x83\xEC", 5),
                                                      std::string("\x8B\x45\x08", 3),
                                                      std::string("\x89\x45\xFC", 3),
                                                      std::string("\xE8", 1),
                                                      std::string("\xFF\x15", 2),
                                                      std::string("\x5D\xC3", 2),
                                                      std::string("\x6A\x00", 2),
                                                      std::string("\x33\xC0", 2),
                                                      std::string("\x85\xC0\x74", 3)};
    std::string code;
    code.reserve(size + 16);
    std::uniform_int_distribution<std::size_t> pick(0, patterns.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> operands(0, 4);
    while (code.size() < size) {
        code += patterns[pick(random)];
        // Of up to four operand bytes only the last can take any value; those before it are masked
        // to 0 to 31. Three operands give two small bytes and one of full range.
        for (int n = operands(random); n > 0; --n)
            code += static_cast<char>(n == 1 ? byte(random) : byte(random) & 0x1F);
    }
    code.resize(size);
    return code;
}

// Fixed-width records with counters: long repeats.
std::string Table(std::size_t size, std::mt19937& random) {
    std::string table;
    table.reserve(size + 100);
    std::uniform_int_distribution<int> value(0, 999);
    // The device number starts again after 977 rows, so row 977 names VXD0000 as row 0 did, while
    // the counter in front keeps climbing.
    for (unsigned row = 0; table.size() < size; ++row) {
        char line[96];
        std::snprintf(line, sizeof line, "%08u;DEVICE=C:\\WINDOWS\\SYSTEM\\VXD%04u.386;%3d;%3d;OK\r\n", row, row % 977,
                      value(random), value(random) % 8);
        table += line;
    }
    table.resize(size);
    return table;
}

// Stretches of noise between stretches of text: the decoder's literal path.
std::string Mixed(std::size_t size, std::mt19937& random) {
    std::string mixed;
    mixed.reserve(size + 8192);
    std::uniform_int_distribution<int> byte(0, 255);
    while (mixed.size() < size) {
        // A round adds 1024 random bytes and 3072 of text, 4 KiB in all. As Text makes new words
        // on each call, the text stretches have little in common.
        for (int n = 0; n < 1024; ++n) mixed += static_cast<char>(byte(random));
        mixed += Text(3072, random);
    }
    mixed.resize(size);
    return mixed;
}

int WriteCorpus(const fs::path& directory, std::size_t mebibytes) {
    fs::create_directories(directory);
    // One generator with a fixed seed passes through the four makers in turn, so changing the
    // order or size of one file changes those after it too.
    std::mt19937 random(1995);
    // An argument of 16 gives 4194304 bytes per file. 0, which strtoul also returns for text that
    // is no number, gives four empty files.
    const std::size_t quarter = mebibytes * 1024 * 1024 / 4;
    const std::pair<const char*, std::string (*)(std::size_t, std::mt19937&)> files[] = {
        {"text.txt", Text}, {"program.exe", Program}, {"table.dat", Table}, {"mixed.bin", Mixed}};
    for (const auto& [name, make] : files) {
        std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
        out << make(quarter, random);
        if (!out) {
            std::cerr << "lz_bench: cannot write " << (directory / name) << "\n";
            return 1;
        }
    }
    return 0;
}

// A machine of its own whose D: holds the SZDD files and E: the output directory.
int Expand(const fs::path& output, const std::vector<fs::path>& files) {
    fs::create_directories(output);
    kernel::MachineOptions options;
    options.directory = output / ".machine";
    // The first file alone decides what D: is, which is why the loop below refuses files from
    // another directory. main passes at least one file, so front() has something to return.
    options.mounts['D'] = fs::absolute(files.front()).parent_path();
    options.mounts['E'] = fs::absolute(output);
    try {
        kernel::Machine::Open(options);
    } catch (const kernel::MachineError& error) {
        std::cerr << "lz_bench: " << error.what() << "\n";
        return 2;
    }
    int failures = 0;
    for (const fs::path& file : files) {
        std::string name = file.filename().string();
        if (fs::absolute(file).parent_path() != options.mounts['D'] || !name.ends_with("_")) {
            std::cerr << "lz_bench: " << file << ": all files in one directory, names ending in _\n";
            return 2;
        }
        lz::OFSTRUCT in, out;
        const int source = lz::LZOpenFileA("D:\\" + name, &in, lz::OF_READ);
        // The name loses its "_" only after the source is open: D:\text.txt_ goes to E:\text.txt.
        name.pop_back();
        const int destination = lz::LZOpenFileA("E:\\" + name, &out, lz::OF_CREATE);
        const std::int32_t result = lz::LZCopy(source, destination);
        lz::LZClose(source);
        lz::LZClose(destination);
        // LZCopy's result alone decides: a negative value counts as a failure and is printed with
        // the error codes of both opens, and the next file still gets its turn.
        if (result < 0) {
            std::cerr << "lz_bench: " << file << ": LZCopy " << result << " (open errors " << in.nErrCode << ", "
                      << out.nErrCode << ")\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int Usage() {
    std::cerr << "usage: lz_bench corpus DIR MIB\n"
                 "       lz_bench expand OUTDIR FILE...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // "corpus" takes exactly two more arguments and "expand" two or more, so Expand gets at least
    // one file. Other forms print the usage and end with 2.
    if (args.size() == 3 && args[0] == "corpus")
        return WriteCorpus(args[1], std::strtoul(args[2].c_str(), nullptr, 10));
    if (args.size() >= 3 && args[0] == "expand")
        return Expand(args[1], std::vector<fs::path>(args.begin() + 2, args.end()));
    return Usage();
}
