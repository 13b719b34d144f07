// libFuzzer target: whatever the data, the encoder's stream decodes to it exactly,
// written to the encoder in pieces whose sizes the first byte chooses.
#include "install/bunch/Lzw.h"
#include "install/bunch/LzwEncoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace install::bunch;

struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto& s = *static_cast<Source*>(source);
    const std::size_t n = std::min(size * count, s.bytes->size() - s.at);
    std::memcpy(buffer, s.bytes->data() + s.at, n);
    s.at += n;
    return n / size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0];
    // Small inputs are stretched, each copy shifted by a different amount, so that the
    // dictionary fills, widens to 14 bits and resets.
    const std::size_t copies = (data[0] & 0x0F) == 0x0F ? 40 : 1 + (data[0] & 0x03);
    std::vector<std::uint8_t> input;
    for (std::size_t c = 0; c < copies && input.size() < 200000; ++c)
        for (std::size_t i = 1; i < size; ++i) input.push_back(std::uint8_t(data[i] + c * 37));
    std::vector<std::uint8_t> stream;
    LzwEncoder encoder(stream);
    for (std::size_t at = 0; at < input.size(); at += piece)
        encoder.Write({input.data() + at, std::min(piece, input.size() - at)});
    encoder.Finish();

    Source source{&stream};
    auto s = lzwOpen(&source, Read);
    if (!s) return 0;
    std::vector<std::uint8_t> output(input.size() + 1);
    const std::size_t n = lzwRead(*s, output.data(), output.size());
    if (n != input.size() || (n != 0 && std::memcmp(output.data(), input.data(), n) != 0)) std::abort();
    if (s->ending != LzwEnding::EndOfData || source.at != stream.size()) std::abort();
    return 0;
}
