// The LZW decoder of compressed bunch members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace install::bunch {

// Codes with a meaning of their own; dictionary entries start after them.
constexpr std::uint16_t EndCode = 256;
constexpr std::uint16_t ResetCode = 257;
constexpr std::uint16_t WidenCode = 258;
constexpr std::uint16_t FirstFreeCode = 259;
// oldCode before the first code and after a ResetCode.
constexpr std::uint16_t NoCode = 0xFFFF;

constexpr int MinCodeWidth = 9;
constexpr int MaxCodeWidth = 14;
// Entries of the prefix and suffix tables.
constexpr std::size_t DictionarySize = 24527;
// The output area's size at open and the step by which it grows.
constexpr std::size_t OutputAreaStep = 512;
// Input is pulled this many bytes at a time; the input buffer has four more bytes
// for the 32-bit read at its end.
constexpr std::size_t InputChunk = 512;

// The read function of the caller, with the calling convention of fread:
// read(buffer, size, count, source) returns the number of items delivered.
using LzwReadFunction = std::size_t (*)(void* buffer, std::size_t size, std::size_t count, void* source);

// Why a stream stopped delivering bytes, so that a tool can say what was wrong.
enum class LzwEnding {
    None,            // still decoding
    EndOfData,       // EndCode was read: the stream is whole
    InputExhausted,  // the input ran out before EndCode
    GarbageCode,     // a code above freeCode, or freeCode with no predecessor
    StringTooLong,   // a string longer than the dictionary can hold (a cycle)
    TooWide,         // a WidenCode beyond the widest code
    NoMemory,        // the output area could not grow
};

// Two steps of an entry's string at once, for lzwRead's walk: the string's last two
// bytes and the entry two steps up the chain.
struct LzwPair {
    std::uint16_t prefix2 = 0;
    std::uint8_t last = 0;
    std::uint8_t beforeLast = 0;
};

struct LzwStream {
    std::uint8_t finchar = 0;
    int codeWidth = MinCodeWidth;
    std::size_t outIndex = OutputAreaStep;
    std::size_t outSize = OutputAreaStep;
    std::size_t inOffset = 0;
    unsigned inBit = 0;
    std::size_t inValid = 0;
    std::uint16_t codeMask = (1u << MinCodeWidth) - 1;
    std::uint16_t oldCode = NoCode;
    std::uint16_t freeCode = FirstFreeCode;
    void* source = nullptr;
    LzwReadFunction read = nullptr;
    std::uint32_t totalIn = 0;
    std::uint32_t totalOut = 0;
    std::unique_ptr<std::uint8_t[]> inBuffer;
    std::unique_ptr<std::uint8_t[]> out;
    std::unique_ptr<std::uint16_t[]> prefix;
    std::unique_ptr<std::uint8_t[]> suffix;

    // This system's additions: why decoding stopped, and the offending code; and, so
    // that lzwRead can decode a string straight into the caller's buffer when it fits
    // there, two bytes at a time, the length of each entry's string and its pair.
    LzwEnding ending = LzwEnding::None;
    unsigned badCode = 0;
    std::unique_ptr<std::uint16_t[]> length;
    std::unique_ptr<LzwPair[]> pairs;
    // The first eight bytes of each entry's string (fewer for a shorter one, zeros after
    // them), first byte lowest: most strings are that short, and lzwRead writes one with a
    // single store instead of a walk.
    std::unique_ptr<std::uint64_t[]> heads;
};

// None when memory for the state or one of its areas cannot be had.
std::unique_ptr<LzwStream> lzwOpen(void* source, LzwReadFunction read);
// Decoded bytes put into buffer; fewer than n only at the end of the data or after an
// invalid code.
std::size_t lzwRead(LzwStream& stream, void* buffer, std::size_t n);
// Decoded bytes waiting in the output area; decodes one more string when it is empty.
std::size_t lzwDecode(LzwStream& stream);
// The next code, or EndCode when the input is exhausted.
unsigned lzwGetCode(LzwStream& stream);
// Releases the stream; returns totalIn.
std::uint32_t lzwClose(std::unique_ptr<LzwStream> stream);
// This system's addition: returns a stream to its state at open for new input, keeping
// its areas, so that a reader of many compressed members allocates them once. False
// when the output area cannot be brought back to its size at open.
bool lzwRestart(LzwStream& stream, void* source, LzwReadFunction read);

// Where the decoder's two messages go ("lzwDecode: garbage code %d\n" and the like).
// The default writes them to the standard error stream; null discards them.
using LzwMessageHandler = void (*)(const char* text);
void SetLzwMessageHandler(LzwMessageHandler handler);

}  // namespace install::bunch
