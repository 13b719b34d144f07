// The LZW encoder: a hashed dictionary of (prefix code, byte) pairs kept in step with
// the decoder's one-step-late dictionary.
#include "install/bunch/LzwEncoder.h"

#include "install/bunch/Lzw.h"

#include <cstring>

namespace install::bunch {

namespace {

// The highest entry the encoder assigns: the largest 14-bit code.
constexpr unsigned LastEntry = (1u << MaxCodeWidth) - 1;
// Open addressing at a load of at most one half.
constexpr unsigned HashBits = 15;
constexpr unsigned HashSize = 1u << HashBits;

}  // namespace

struct LzwEncoder::Table {
    // key + 1 of each slot (0 = empty), where key = prefix << 8 | byte.
    std::uint32_t keys[HashSize];
    std::uint16_t codes[HashSize];
};

LzwEncoder::LzwEncoder(std::vector<std::uint8_t>& output) : output_(output), table_(new Table) { Reset(); }

LzwEncoder::~LzwEncoder() = default;

void LzwEncoder::Reset() {
    std::memset(table_->keys, 0, sizeof table_->keys);
    nextCode_ = FirstFreeCode;
    codeWidth_ = MinCodeWidth;
    codeMask_ = (1u << MinCodeWidth) - 1;
    firstAfterReset_ = true;
}

void LzwEncoder::PutCode(unsigned code) {
    // Least significant bit first: each code continues where the previous one ended.
    bitBuffer_ |= std::uint64_t(code) << bitCount_;
    bitCount_ += unsigned(codeWidth_);
    if (bitCount_ >= 32) {
        if (pendingCount_ + 4 > sizeof pending_) FlushPending();
        const std::uint32_t word = std::uint32_t(bitBuffer_);
        pending_[pendingCount_] = std::uint8_t(word);
        pending_[pendingCount_ + 1] = std::uint8_t(word >> 8);
        pending_[pendingCount_ + 2] = std::uint8_t(word >> 16);
        pending_[pendingCount_ + 3] = std::uint8_t(word >> 24);
        pendingCount_ += 4;
        bitBuffer_ >>= 32;
        bitCount_ -= 32;
    }
}

void LzwEncoder::FlushPending() {
    output_.insert(output_.end(), pending_, pending_ + pendingCount_);
    pendingCount_ = 0;
}

// Emits the code of a matched string. The decoder, reading it, defines the entry the
// encoder assigned one string earlier (index nextCode - 1) unless it is the first code
// after a reset; that index must fit the width, or the decoder would keep it at
// codeMask + 1 and fall out of step.
void LzwEncoder::EmitString(unsigned code) {
    if (!firstAfterReset_ && nextCode_ - 1 > codeMask_) {
        PutCode(WidenCode);
        codeWidth_ += 1;
        codeMask_ = (1u << codeWidth_) - 1;
    }
    PutCode(code);
    firstAfterReset_ = false;
}

void LzwEncoder::Write(std::span<const std::uint8_t> data) {
    std::uint32_t* keys = table_->keys;
    std::uint16_t* codes = table_->codes;
    int current = current_;
    for (const std::uint8_t byte : data) {
        if (current < 0) {
            current = byte;
            continue;
        }
        const std::uint32_t key = std::uint32_t(current) << 8 | byte;
        std::uint32_t slot = (key * 0x9E3779B1u) >> (32 - HashBits);
        for (;;) {
            const std::uint32_t stored = keys[slot];
            if (stored == key + 1) {
                current = codes[slot];
                break;
            }
            if (stored == 0) {
                EmitString(unsigned(current));
                if (nextCode_ <= LastEntry) {
                    keys[slot] = key + 1;
                    codes[slot] = std::uint16_t(nextCode_);
                    nextCode_ += 1;
                } else {
                    // Every 14-bit code is taken: start a new dictionary.
                    PutCode(ResetCode);
                    Reset();
                }
                current = byte;
                break;
            }
            slot = (slot + 1) & (HashSize - 1);
        }
    }
    current_ = current;
}

void LzwEncoder::Finish() {
    if (current_ >= 0) EmitString(unsigned(current_));
    current_ = -1;
    PutCode(EndCode);
    FlushBits();
}

void LzwEncoder::FlushBits() {
    FlushPending();
    // The bits after EndCode up to the byte boundary are zero.
    while (bitCount_ > 0) {
        output_.push_back(std::uint8_t(bitBuffer_));
        bitBuffer_ >>= 8;
        bitCount_ = bitCount_ >= 8 ? bitCount_ - 8 : 0;
    }
    bitBuffer_ = 0;
}

std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> output;
    // Room for a stream that does not shrink the data, so the output never moves.
    output.reserve(data.size() + data.size() / 8 + 16);
    LzwEncoder encoder(output);
    encoder.Write(data);
    encoder.Finish();
    return output;
}

}  // namespace install::bunch
