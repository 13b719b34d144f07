// The LZW decoder of compressed bunch members.
#include "install/bunch/Lzw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace install::bunch {

namespace {

void WriteToStandardError(const char* text) { std::fputs(text, stderr); }

LzwMessageHandler messageHandler = WriteToStandardError;

void Message(const char* text) {
    if (messageHandler != nullptr) messageHandler(text);
}

// This system's rule: every invalid stream ends the member where the fault is found,
// and nothing after it is decoded, however often the caller asks again.
std::size_t EndStream(LzwStream& s, LzwEnding ending, unsigned code) {
    s.ending = ending;
    s.badCode = code;
    s.oldCode = EndCode;
    s.outIndex = s.outSize;
    return 0;
}

// The same for a fault in the data, which the decoder reports as a garbage code.
std::size_t EndWithFault(LzwStream& s, LzwEnding ending, unsigned code) {
    EndStream(s, ending, code);
    char text[64];
    std::snprintf(text, sizeof text, "lzwDecode: garbage code %u\n", code);
    Message(text);
    return 0;
}

inline std::uint32_t LoadLittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void StoreLittleEndian64(std::uint8_t* p, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(value >> (8 * i));
}

// The head of a string one byte longer than the one of `head` and `length`.
inline std::uint64_t ExtendHead(std::uint64_t head, unsigned length, std::uint8_t byte) {
    return length < 8 ? head | std::uint64_t(byte) << (8 * length) : head;
}

inline unsigned GetCode(LzwStream& s) {
    const unsigned bits = s.inBit + unsigned(s.codeWidth);
    std::size_t newOffset = s.inOffset + bits / 8;
    const unsigned newBit = bits % 8;
    const std::size_t need = newOffset + (newBit != 0 ? 1 : 0);
    if (need > s.inValid) [[unlikely]] {
        const std::size_t unread = s.inValid - s.inOffset;
        std::memmove(s.inBuffer.get(), s.inBuffer.get() + s.inOffset, unread);
        s.inValid = unread;
        newOffset -= s.inOffset;
        s.inOffset = 0;
        std::size_t n = s.read(s.inBuffer.get() + s.inValid, 1, InputChunk, s.source);
        // A read function that claims more than it was asked for is not believed.
        n = std::min(n, InputChunk);
        s.totalIn += std::uint32_t(n);
        s.inValid += n;
        if (s.inValid < newOffset + (newBit != 0 ? 1 : 0)) {
            if (s.ending == LzwEnding::None) s.ending = LzwEnding::InputExhausted;
            return EndCode;
        }
    }
    const unsigned code = (LoadLittleEndian32(s.inBuffer.get() + s.inOffset) >> s.inBit) & s.codeMask;
    s.inOffset = newOffset;
    s.inBit = newBit;
    return code;
}

// Step 8's growth: a new area 512 bytes larger receives the old content at offset 512.
// False when the memory cannot be had: the stream then ends, and its reader sees a short
// member instead of the program ending under it.
bool GrowOutput(LzwStream& s) {
    const std::size_t newSize = s.outSize + OutputAreaStep;
    std::uint8_t* area = new (std::nothrow) std::uint8_t[newSize];
    if (area == nullptr) {
        Message("Cannot expand data buffer\n");
        return false;
    }
    std::memcpy(area + OutputAreaStep, s.out.get(), s.outSize);
    s.out.reset(area);
    s.outSize = newSize;
    s.outIndex = OutputAreaStep;
    return true;
}

}  // namespace

void SetLzwMessageHandler(LzwMessageHandler handler) { messageHandler = handler; }

std::unique_ptr<LzwStream> lzwOpen(void* source, LzwReadFunction read) {
    std::unique_ptr<LzwStream> s(new (std::nothrow) LzwStream);
    if (!s) return nullptr;
    s->inBuffer.reset(new (std::nothrow) std::uint8_t[InputChunk + 4]());
    s->out.reset(new (std::nothrow) std::uint8_t[OutputAreaStep]);
    // The tables are zeroed so that a damaged stream that uses an entry never defined
    // since the last reset reads defined values.
    s->prefix.reset(new (std::nothrow) std::uint16_t[DictionarySize]());
    s->suffix.reset(new (std::nothrow) std::uint8_t[DictionarySize]());
    s->length.reset(new (std::nothrow) std::uint16_t[DictionarySize]());
    s->pairs.reset(new (std::nothrow) LzwPair[DictionarySize]());
    s->heads.reset(new (std::nothrow) std::uint64_t[DictionarySize]());
    if (!s->inBuffer || !s->out || !s->prefix || !s->suffix || !s->length || !s->pairs || !s->heads) return nullptr;
    for (unsigned byte = 0; byte < 256; ++byte) {
        s->length[byte] = 1;
        s->heads[byte] = byte;
    }
    s->source = source;
    s->read = read;
    return s;
}

unsigned lzwGetCode(LzwStream& s) { return GetCode(s); }

namespace {

// Steps 2 to 7 of lzwDecode: reads codes until one that stands for a string and
// returns it, with the previous code in saved; -1 at the end of the data or at an
// invalid code.
inline int NextStringCode(LzwStream& s, std::uint16_t& saved) {
    for (;;) {
        if (s.oldCode == EndCode) return -1;
        saved = s.oldCode;
        unsigned code = GetCode(s);
        if (code >= EndCode && code <= WidenCode) [[unlikely]] {
            if (code == EndCode) {
                s.oldCode = EndCode;
                if (s.ending == LzwEnding::None) s.ending = LzwEnding::EndOfData;
                return -1;
            }
            if (code == ResetCode) {
                s.oldCode = NoCode;
                s.freeCode = FirstFreeCode;
                s.codeWidth = MinCodeWidth - 1;
            }
            // ResetCode continues as WidenCode. This system's rule: codes are at most
            // 14 bits wide, so that every code indexes the tables and fits the 32-bit
            // read; a wider stream is damaged.
            if (s.codeWidth >= MaxCodeWidth) {
                EndWithFault(s, LzwEnding::TooWide, code);
                return -1;
            }
            s.codeWidth += 1;
            s.codeMask = std::uint16_t((1u << s.codeWidth) - 1);
            continue;
        }
        s.oldCode = std::uint16_t(code);
        // A code equal to freeCode right after the start or a reset has no string to
        // repeat, so it is as invalid as one above freeCode.
        if (code > s.freeCode || (code == s.freeCode && saved == NoCode)) [[unlikely]] {
            EndWithFault(s, LzwEnding::GarbageCode, code);
            return -1;
        }
        return int(code);
    }
}

// Step 10: the entry that the string just decoded completes.
inline void DefineEntry(LzwStream& s, std::uint16_t saved) {
    if (saved == NoCode) return;
    const std::uint16_t f = s.freeCode;
    s.prefix[f] = saved;
    s.suffix[f] = s.finchar;
    s.length[f] = std::uint16_t(s.length[saved] + 1);
    s.heads[f] = ExtendHead(s.heads[saved], s.length[saved], s.finchar);
    // An entry leads only to lower ones that stay as they are while it is in use, so
    // its pair can be taken from its prefix now.
    LzwPair& pair = s.pairs[f];
    pair.last = s.finchar;
    if (saved <= 0xFF) {
        pair.beforeLast = std::uint8_t(saved);
        pair.prefix2 = 0;
    } else {
        pair.beforeLast = s.suffix[saved];
        pair.prefix2 = s.prefix[saved];
    }
    // Once the dictionary fills the current width, further entries overwrite index
    // codeMask + 1 until a WidenCode arrives.
    if (f <= s.codeMask) s.freeCode = std::uint16_t(f + 1);
}

// Steps 7 to 11 for a string code: the string is written backwards from the end of the
// output area, which grows for strings longer than it.
std::size_t DecodeIntoArea(LzwStream& s, unsigned code, std::uint16_t saved) {
    std::uint8_t* out = s.out.get();
    std::size_t i = s.outSize;
    if (code == s.freeCode) {
        out[--i] = s.finchar;
        code = saved;
    }
    const std::uint16_t* prefix = s.prefix.get();
    const std::uint8_t* suffix = s.suffix.get();
    while (code > EndCode) {
        if (i == 0) {
            // This system's rule: a damaged stream can make an entry lead back to
            // itself. A string longer than the dictionary can hold is a garbage code,
            // so the output area stays below DictionarySize + 512 bytes.
            if (s.outSize >= DictionarySize) return EndWithFault(s, LzwEnding::StringTooLong, s.oldCode);
            s.outIndex = 0;
            if (!GrowOutput(s)) return EndStream(s, LzwEnding::NoMemory, s.oldCode);
            out = s.out.get();
            i = s.outIndex;
        }
        out[--i] = suffix[code];
        code = prefix[code];
    }
    if (i == 0) {
        s.outIndex = 0;
        if (!GrowOutput(s)) return EndStream(s, LzwEnding::NoMemory, s.oldCode);
        out = s.out.get();
        i = s.outIndex;
    }
    out[--i] = std::uint8_t(code);
    s.finchar = std::uint8_t(code);
    s.outIndex = i;
    DefineEntry(s, saved);
    const std::size_t produced = s.outSize - s.outIndex;
    s.totalOut += std::uint32_t(produced);
    return produced;
}

// Writes the string of `stringLength` bytes backwards into `destination`, as lzwDecode
// writes it into the output area, and sets finchar; false (the stream ended) when the
// tables cannot be those of any stream.
bool WriteWhole(LzwStream& s, std::uint8_t* destination, std::size_t stringLength, unsigned code, std::uint16_t saved,
                bool repeat) {
    const LzwPair* pairs = s.pairs.get();
    std::size_t i = stringLength;
    if (repeat) {
        destination[--i] = s.finchar;
        code = saved;
    }
    // One load of the chain per two bytes: the walk follows dependent loads,
    // so halving them is what makes decoding fast.
    while (i > 2) {
        const LzwPair pair = pairs[code];
        destination[i - 1] = pair.last;
        destination[i - 2] = pair.beforeLast;
        code = pair.prefix2;
        i -= 2;
    }
    if (i == 2) {
        const LzwPair pair = pairs[code];
        destination[1] = pair.last;
        code = pair.beforeLast;
    }
    // Entries always lead to lower ones, so a walk of the entry's length ends on a
    // byte; anything else means tables that no stream can make.
    if (code > 0xFF) {
        EndWithFault(s, LzwEnding::StringTooLong, s.oldCode);
        return false;
    }
    destination[0] = std::uint8_t(code);
    s.finchar = std::uint8_t(code);
    return true;
}

// The bytes of a string longer than eight after its head, written backwards: `code` is
// the entry that ends the string (its prefix for a repeated one, whose last byte is
// finchar). False (the stream ended) when the tables cannot be those of any stream.
bool WriteTail(LzwStream& s, std::uint8_t* destination, std::size_t stringLength, unsigned code, bool repeat) {
    const LzwPair* pairs = s.pairs.get();
    std::size_t i = stringLength;
    if (repeat) destination[--i] = s.finchar;
    while (i > 8) {
        const LzwPair pair = pairs[code];
        destination[i - 1] = pair.last;
        destination[i - 2] = pair.beforeLast;
        code = pair.prefix2;
        i -= 2;
    }
    // The walk ends on the entry of the bytes left, which the head holds.
    if (s.length[code] != i) {
        EndWithFault(s, LzwEnding::StringTooLong, s.oldCode);
        return false;
    }
    return true;
}

}  // namespace

std::size_t lzwDecode(LzwStream& s) {
    if (s.outSize - s.outIndex != 0) return s.outSize - s.outIndex;
    std::uint16_t saved = NoCode;
    const int code = NextStringCode(s, saved);
    if (code < 0) return 0;
    return DecodeIntoArea(s, unsigned(code), saved);
}

std::size_t lzwRead(LzwStream& s, void* buffer, std::size_t n) {
    auto* destination = static_cast<std::uint8_t*>(buffer);
    std::size_t total = 0;
    // First what is left in the output area from the last call.
    if (s.outSize != s.outIndex && n > 0) {
        const std::size_t c = std::min(s.outSize - s.outIndex, n);
        std::memcpy(destination, s.out.get() + s.outIndex, c);
        s.outIndex += c;
        destination += c;
        total += c;
        n -= c;
    }
    const std::uint64_t* heads = s.heads.get();
    const std::uint16_t* length = s.length.get();
    while (n > 0) {
        std::uint16_t saved = NoCode;
        const int next = NextStringCode(s, saved);
        if (next < 0) break;
        unsigned code = unsigned(next);
        const bool repeat = code == s.freeCode;
        const std::size_t stringLength = repeat ? std::size_t(length[saved]) + 1 : length[code];
        if (stringLength > n) {
            // The string does not fit: it goes through the output area as in lzwDecode,
            // and the rest waits there for the next call.
            const std::size_t available = DecodeIntoArea(s, code, saved);
            if (available == 0) break;
            const std::size_t c = std::min(available, n);
            std::memcpy(destination, s.out.get() + s.outIndex, c);
            s.outIndex += c;
            total += c;
            break;
        }
        if (n >= 8) {
            // Room for eight bytes: the string's head is one store, and only the bytes
            // after it are walked. Bytes stored past a shorter string's end lie within
            // the n bytes the caller handed over; the strings that follow overwrite them.
            const std::uint64_t head = repeat ? ExtendHead(heads[saved], length[saved], s.finchar) : heads[code];
            if (stringLength > 8 && !WriteTail(s, destination, stringLength, repeat ? saved : code, repeat)) break;
            StoreLittleEndian64(destination, head);
            s.finchar = std::uint8_t(head);
        } else if (!WriteWhole(s, destination, stringLength, code, saved, repeat)) {
            break;
        }
        DefineEntry(s, saved);
        s.totalOut += std::uint32_t(stringLength);
        destination += stringLength;
        total += stringLength;
        n -= stringLength;
    }
    return total;
}

bool lzwRestart(LzwStream& s, void* source, LzwReadFunction read) {
    if (s.outSize != OutputAreaStep) {
        s.out.reset(new (std::nothrow) std::uint8_t[OutputAreaStep]);
        if (!s.out) return false;
        s.outSize = OutputAreaStep;
    }
    s.outIndex = s.outSize;
    s.finchar = 0;
    s.codeWidth = MinCodeWidth;
    s.codeMask = (1u << MinCodeWidth) - 1;
    s.oldCode = NoCode;
    s.freeCode = FirstFreeCode;
    s.inOffset = 0;
    s.inBit = 0;
    s.inValid = 0;
    std::memset(s.inBuffer.get(), 0, InputChunk + 4);
    s.totalIn = 0;
    s.totalOut = 0;
    s.ending = LzwEnding::None;
    s.badCode = 0;
    s.source = source;
    s.read = read;
    // The tables keep what the last stream left: entries are read only after this
    // stream has defined them.
    return true;
}

std::uint32_t lzwClose(std::unique_ptr<LzwStream> stream) { return stream ? stream->totalIn : 0; }

}  // namespace install::bunch
