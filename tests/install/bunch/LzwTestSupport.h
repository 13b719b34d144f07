// Helpers of the bunch tests: streams in memory, hand-made codes, test data.
#pragma once

#include "install/bunch/Lzw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace install::bunch::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A read function over bytes in memory, optionally delivering at most `chunk` bytes a call.
struct MemorySource {
    const Bytes* bytes = nullptr;
    std::size_t at = 0;
    std::size_t chunk = SIZE_MAX;
    std::size_t calls = 0;

    static std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* source) {
        auto& s = *static_cast<MemorySource*>(source);
        s.calls += 1;
        const std::size_t n = std::min({size * count, s.bytes->size() - s.at, s.chunk});
        std::memcpy(buffer, s.bytes->data() + s.at, n);
        s.at += n;
        return n / size;
    }
};

// Codes of explicit widths, packed least significant bit first.
class CodeWriter {
public:
    void Put(unsigned code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0) bytes_.push_back(0);
            if ((code >> i) & 1) bytes_.back() |= std::uint8_t(1u << bit_);
            bit_ = (bit_ + 1) % 8;
        }
    }
    const Bytes& Data() const { return bytes_; }

private:
    Bytes bytes_;
    int bit_ = 0;
};

struct DecodeResult {
    Bytes data;
    LzwEnding ending = LzwEnding::None;
    int widestCode = 0;
    int resets = 0;
};

// Decodes a whole stream in portions of `portion` bytes.
inline DecodeResult Decode(const Bytes& stream, std::size_t portion = 65536, std::size_t chunk = SIZE_MAX) {
    MemorySource source{&stream, 0, chunk};
    auto s = lzwOpen(&source, MemorySource::Read);
    DecodeResult result;
    Bytes buffer(portion);
    std::uint16_t lastFree = s->freeCode;
    for (;;) {
        const std::size_t n = lzwRead(*s, buffer.data(), portion);
        result.data.insert(result.data.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
        result.widestCode = std::max(result.widestCode, s->codeWidth);
        if (s->freeCode < lastFree) result.resets += 1;
        lastFree = s->freeCode;
        if (n < portion) break;
    }
    result.ending = s->ending;
    lzwClose(std::move(s));
    return result;
}

// Decodes a whole stream with lzwDecode, string by string through the output area.
inline DecodeResult DecodeThroughArea(const Bytes& stream, std::size_t chunk = SIZE_MAX) {
    MemorySource source{&stream, 0, chunk};
    auto s = lzwOpen(&source, MemorySource::Read);
    DecodeResult result;
    while (const std::size_t n = lzwDecode(*s)) {
        const std::uint8_t* begin = s->out.get() + s->outIndex;
        result.data.insert(result.data.end(), begin, begin + n);
        s->outIndex += n;
        result.widestCode = std::max(result.widestCode, s->codeWidth);
    }
    result.ending = s->ending;
    lzwClose(std::move(s));
    return result;
}

inline Bytes RandomBytes(std::size_t n, unsigned seed, int alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto& b : out) b = std::uint8_t(rng() % unsigned(alphabet));
    return out;
}

// Text-like data: words from a small vocabulary, so that the dictionary fills slowly.
inline Bytes TextLike(std::size_t n, unsigned seed) {
    static const char* words[] = {"setup ",   "engine ",    "copy ",    "file ",   "archive ",  "member ", "the ",
                                  "a ",       "of ",        "network ", "client ", "registry ", "\r\n",    "windows ",
                                  "install ", "directory ", "path ",    "0123 ",   "disk "};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n + 16);
    while (out.size() < n) {
        const char* w = words[rng() % (sizeof words / sizeof *words)];
        out.insert(out.end(), w, w + std::strlen(w));
        if (rng() % 7 == 0) out.push_back(std::uint8_t('A' + rng() % 26));
    }
    out.resize(n);
    return out;
}

}  // namespace install::bunch::test
