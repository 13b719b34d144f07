// Writes the seed corpora of the fuzz targets: the known-answer streams, encoded texts,
// and archives made by the writer. MakeSeeds DIR makes DIR/lzw, DIR/reader, DIR/roundtrip.
#include "install/bunch/BunchWriter.h"
#include "install/bunch/LzwEncoder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace install::bunch;
using Bytes = std::vector<std::uint8_t>;

// The prefix holds the control bytes that a target takes from the front of its input: one for lzw
// and roundtrip, two for reader.
static void Write(const fs::path& path, const Bytes& prefix, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Gives the same text for the same seed on every platform, since unsigned arithmetic wraps in a
// defined way. Whole words are added until n is reached, then the last one is cut.
static Bytes Text(std::size_t n, unsigned seed) {
    const std::string words[] = {"setup ", "engine ", "copy ", "archive ", "member ", "the ", "\r\n", "a "};
    Bytes out;
    unsigned x = seed;
    while (out.size() < n) {
        x = x * 1103515245u + 12345u;
        // The higher bits are used because the low bits of such a generator repeat after a few
        // steps.
        const std::string& w = words[(x >> 16) % 8];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(n);
    return out;
}

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? argv[1] : "seeds";
    for (const char* sub : {"lzw", "reader", "roundtrip"}) fs::create_directories(dir / sub);
    Write(dir / "lzw" / "abab", {0}, {0x41, 0x84, 0x0C, 0x04, 0x08});
    Write(dir / "lzw" / "aaa", {3}, {0x41, 0x06, 0x02, 0x04});
    int i = 0;
    for (std::size_t n : {10u, 300u, 2000u, 9000u}) {
        // The FuzzLzw target reads in portions of 1 + 67 * prefix, so the four texts get 1, 2681,
        // 5361 and 8041 bytes.
        Write(dir / "lzw" / ("text" + std::to_string(n)), {std::uint8_t(i * 40)}, LzwEncode(Text(n, unsigned(n))));
        // As FuzzRoundTrip reads them, the prefixes 0, 50, 100 and 150 give pieces of 1, 51, 101
        // and 151 bytes, and 1, 3, 1 and 3 copies of the text.
        Write(dir / "roundtrip" / ("text" + std::to_string(n)), {std::uint8_t(i * 50)}, Text(n / 4, unsigned(n)));
        ++i;
    }
    Write(dir / "lzw" / "run", {1}, LzwEncode(Bytes(6000, 'a')));

    MemoryArchiveFile small;
    {
        // Valid names written to memory: these cannot fail.
        BunchWriter w(small);
        (void)w.AddMember({"readme.txt", 0x2E8F, 0x7BBF}, Text(700, 1), false);
        (void)w.AddMember({"data.bin"}, Bytes{1, 2, 3, 4, 5}, true);
        (void)w.AddMember({"empty"}, {}, false);
    }
    // Index 2 chooses 4096-byte clusters; 0xFF has the top bit set, so every member is read.
    Write(dir / "reader" / "small", {2, 0xFF}, small.Bytes());
    MemoryArchiveFile large;
    {
        BunchWriter w(large);
        (void)w.AddMember({"big.txt"}, Text(120000, 2), false);
        (void)w.AddMember({"mid.bin"}, Text(3000, 3), true);
        (void)w.AddMember({"tail.txt"}, Text(900, 4), false);
    }
    // Clusters of 32768 bytes and portions of 1995. The low bits of 0x15 are 101, so the first and
    // third members are read and the middle one is skipped.
    Write(dir / "reader" / "large", {4, 0x15}, large.Bytes());
    // Two control bytes alone are the shortest input the reader target accepts, here with an
    // archive of no bytes.
    Write(dir / "reader" / "empty", {0, 0}, {});
    return 0;
}
