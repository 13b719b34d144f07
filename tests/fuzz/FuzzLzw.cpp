// libFuzzer target: the LZW decoder on arbitrary streams, read in portions of
// arbitrary sizes. The first two bytes choose the portion size and how many bytes
// the read function may deliver before the end.
#include "install/bunch/Lzw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace install::bunch;

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto& s = *static_cast<Source*>(source);
    const std::size_t n = std::min(size * count, s.size - s.at);
    if (n > InputChunk) std::abort();  // the decoder asks for 512 bytes at most
    std::memcpy(buffer, s.data + s.at, n);
    s.at += n;
    return n / size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetLzwMessageHandler(nullptr);
    if (size < 1) return 0;
    const std::size_t portion = 1 + std::size_t(data[0]) * 67;
    Source source{data + 1, size - 1};
    auto s = lzwOpen(&source, Read);
    if (!s) return 0;
    std::vector<std::uint8_t> buffer(portion + 1);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t n = lzwRead(*s, buffer.data(), portion);
        if (n > portion) std::abort();
        total += n;
        // Every code yields one string of at most the dictionary's size.
        if (s->outSize > DictionarySize + OutputAreaStep || s->codeWidth > MaxCodeWidth ||
            s->freeCode > (1u << MaxCodeWidth))
            std::abort();
        if (n < portion) break;
    }
    if (lzwRead(*s, buffer.data(), portion) != 0) std::abort();  // an ended stream stays ended
    if (s->ending == LzwEnding::None || s->totalOut != std::uint32_t(total)) std::abort();

    // lzwRead decodes strings that fit straight into the caller's buffer, lzwDecode
    // through the output area: the two give the same bytes and end the same way.
    Source again{data + 1, size - 1};
    auto d = lzwOpen(&again, Read);
    std::uint64_t decoded = 0;
    Source first{data + 1, size - 1};
    auto r = lzwOpen(&first, Read);
    std::vector<std::uint8_t> one(DictionarySize + OutputAreaStep);
    while (std::size_t n = lzwDecode(*d)) {
        if (lzwRead(*r, one.data(), n) != n || std::memcmp(one.data(), d->out.get() + d->outIndex, n) != 0)
            std::abort();
        d->outIndex += n;
        decoded += n;
    }
    if (decoded != total || d->ending != s->ending || lzwRead(*r, one.data(), 1) != 0) std::abort();
    lzwClose(std::move(s));
    return 0;
}
