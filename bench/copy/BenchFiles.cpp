// copy_bench_files: writes the source files of the copy benchmark: a tree of many files of
// spread sizes, or one large file, always the same bytes for the same arguments; and drops
// such files from the page cache, for runs that read their media from the disk.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] =
    "usage: copy_bench_files tree DIR TOTAL_BYTES FILES\n"
    "       copy_bench_files file PATH BYTES [random|text]\n"
    "       copy_bench_files evict DIR\n"
    "\n"
    "tree  writes FILES files of random bytes into DIR/dNN/fNNNN.bin, 50 to a directory,\n"
    "      sizes spread evenly on a log scale (many small, a few of some MiB) and scaled\n"
    "      so that they add up to TOTAL_BYTES exactly.\n"
    "file  writes one file of BYTES bytes: random (compresses not at all, the default) or\n"
    "      text (words of a small vocabulary, compresses about as well as program files).\n"
    "The same arguments always give the same bytes.\n"
    "evict asks the system to drop the cached pages of every file below DIR, so that the next\n"
    "      read of them comes from the disk (pages not yet written stay: sync first).\n";

constexpr std::size_t kFilesPerDirectory = 50;
// A multiple of 8, so that FillRandom drops part of a drawn value only at the end of a file; any
// other size would change the bytes.
constexpr std::size_t kChunk = 1 << 20;
// Bounds of the unscaled size spread; the scale then sets the real sizes.
constexpr double kSmallest = 256;
// Only the ratio of the bounds, 65536, shapes the tree, since SpreadSizes divides by the sum of
// the raw sizes.
constexpr double kLargest = 16.0 * 1024 * 1024;

// splitmix64: fast and fixed, so a tree is identical from run to run.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits are as many as a double holds exactly, so the result stays in [0, 1) and
    // cannot round up to 1.
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

void FillRandom(Random& random, char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t value = random.Next();
        std::memcpy(data + i, &value, std::min<std::size_t>(8, size - i));
    }
}

// Words picked with a skew towards the first ones, as in real text, so that an LZ77
// window finds repeats without the data becoming trivial.
class TextSource {
public:
    // The 512 words of 2 to 10 letters come from the caller's generator, so building a TextSource
    // moves that generator on.
    explicit TextSource(Random& random) : random_(random) {
        for (int i = 0; i < 512; ++i) {
            std::string word;
            const auto length = 2 + random_.Next() % 9;
            for (std::uint64_t c = 0; c < length; ++c) word += char('a' + random_.Next() % 26);
            words_.push_back(word);
        }
    }
    // A word cut by the end of one chunk stays in pending_ and goes on in the next, so chunk
    // borders leave no trace in the text.
    void Fill(char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            if (pending_.empty()) NextWord();
            data[i] = pending_.back();
            pending_.pop_back();
        }
    }

private:
    void NextWord() {
        const std::uint64_t r = random_.Next();
        // The product of two 9-bit numbers, divided by 512, favours low indexes: 256 and 256 give
        // 128, 511 and 511 give 510. The masks and the shift therefore belong to the vocabulary
        // size of 512.
        const std::size_t index = ((r & 511) * ((r >> 9) & 511)) >> 9;
        pending_.assign(words_[index].rbegin(), words_[index].rend());
        // The front of the reversed string comes out last, so the separator follows its word;
        // every twelfth word ends a line.
        pending_.insert(pending_.begin(), ++column_ % 12 == 0 ? '\n' : ' ');
    }

    Random& random_;
    std::vector<std::string> words_;
    std::string pending_;  // reversed, taken from the back
    std::uint64_t column_ = 0;
};

void WriteFile(const fs::path& path, std::uint64_t size, Random& random, TextSource* text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create \"" + path.string() + "\"");
    std::vector<char> chunk(kChunk);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, kChunk));
        if (text)
            text->Fill(chunk.data(), n);
        else
            FillRandom(random, chunk.data(), n);
        out.write(chunk.data(), std::streamsize(n));
        left -= n;
    }
    // Closing writes out what the stream still buffers, so the check has to follow it; a failed
    // write in the loop shows up here too.
    out.close();
    if (!out) throw std::runtime_error("cannot write \"" + path.string() + "\"");
}

std::vector<std::uint64_t> SpreadSizes(std::uint64_t total, std::size_t files, Random& random) {
    std::vector<double> raw(files);
    double sum = 0;
    for (double& size : raw) {
        // A draw of 0.5 gives 65536, the geometric mean of the two bounds.
        size = std::exp(std::log(kSmallest) + random.Unit() * (std::log(kLargest) - std::log(kSmallest)));
        sum += size;
    }
    std::vector<std::uint64_t> sizes(files);
    std::uint64_t assigned = 0;
    for (std::size_t i = 0; i < files; ++i) {
        // Rounding down loses less than a byte per file, but a share below 1 is raised to 1, so
        // the sum may end up under or over total.
        sizes[i] = std::max<std::uint64_t>(1, std::uint64_t(raw[i] * double(total) / sum));
        assigned += sizes[i];
    }
    // Rounding is settled on the largest file, which it changes least.
    auto largest = std::max_element(sizes.begin(), sizes.end());
    // The largest file must keep at least one byte after giving up the excess. Three files for 2
    // bytes get 1 each, an excess of 1 against a largest size of 1, and are refused.
    if (assigned > total && assigned - total >= *largest)
        throw std::runtime_error("TOTAL_BYTES is too small for that many files");
    *largest = *largest + total - assigned;
    return sizes;
}

std::string NumberedName(char prefix, std::size_t value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%0*zu", prefix, width, value);
    return text;
}

// FNV-1a: a seed per file name that, unlike std::hash, every build computes alike.
std::uint64_t NameSeed(const std::string& name) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // The loop variable is unsigned so that a byte above 127 is not sign-extended, which would tie
    // the seed to the platform's char.
    for (unsigned char c : name) hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

void WriteTree(const fs::path& directory, std::uint64_t total, std::size_t files) {
    // One generator gives first the sizes, then the contents in file order. The tree thus depends
    // on total and files but not on directory, and an extra draw changes everything after it.
    Random random(0x5E7A9C0FFEEull);
    const std::vector<std::uint64_t> sizes = SpreadSizes(total, files, random);
    std::uint64_t written = 0;
    int lastTenth = 0;
    for (std::size_t i = 0; i < files; ++i) {
        // File numbers run on across directories: f0050 is the last in d01 and f0051 the first in
        // d02.
        const fs::path dir = directory / NumberedName('d', i / kFilesPerDirectory + 1, 2);
        fs::create_directories(dir);
        WriteFile(dir / (NumberedName('f', i + 1, 4) + ".bin"), sizes[i], random, nullptr);
        written += sizes[i];
        const int tenth = int(written * 10 / total);
        if (tenth > lastTenth) {
            lastTenth = tenth;
            std::cerr << "copy_bench_files: " << tenth * 10 << "% (" << i + 1 << " files)\n";
        }
    }
}

void Evict(const fs::path& directory) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (!entry.is_regular_file()) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open \"" + entry.path().string() + "\"");
        // Offset 0 and length 0 cover the whole file. The call returns its error number instead of
        // setting errno, and the descriptor is closed before the check so that the throw does not
        // leak it.
        const int error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
        if (error != 0) throw std::runtime_error("cannot drop \"" + entry.path().string() + "\" from the cache");
    }
}

std::uint64_t ParseCount(const std::string& text) {
    std::size_t used = 0;
    unsigned long long value = 0;
    try {
        value = std::stoull(text, &used);
    } catch (const std::logic_error&) {
        throw std::invalid_argument(text);  // not a number, or too large
    }
    // Trailing characters, as in 10MB, are refused. So is zero, because WriteTree divides by the
    // total and SpreadSizes needs at least one file.
    if (used != text.size() || value == 0) throw std::invalid_argument(text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    try {
        if (args.size() == 4 && args[0] == "tree") {
            WriteTree(args[1], ParseCount(args[2]), std::size_t(ParseCount(args[3])));
            return 0;
        }
        if (args.size() == 2 && args[0] == "evict") {
            Evict(args[1]);
            return 0;
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == "file") {
            const std::string kind = args.size() == 4 ? args[3] : "random";
            if (kind != "random" && kind != "text") throw std::invalid_argument(kind);
            Random random(NameSeed(fs::path(args[1]).filename().string()));
            // Built for random files as well: its draws come before the file's bytes, so skipping
            // it would change them.
            TextSource text(random);
            // The count is parsed before WriteFile runs, so a bad one leaves an existing file
            // untouched.
            WriteFile(args[1], ParseCount(args[2]), random, kind == "text" ? &text : nullptr);
            return 0;
        }
    } catch (const std::invalid_argument& error) {
        std::cerr << "copy_bench_files: bad argument \"" << error.what() << "\"\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "copy_bench_files: " << error.what() << "\n";
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
