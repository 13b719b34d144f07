// The encoder of the LZW stream of compressed members, for the archive writer and the tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace install::bunch {

// Codes start 9 bits wide; a WidenCode goes out before the decoder would define an
// entry that the current width cannot address, so the decoder's one-step-late
// dictionary never has to overwrite its last index; when all 14-bit codes are taken a
// ResetCode starts a new dictionary; EndCode and zero bits to the byte boundary close
// the stream.
class LzwEncoder {
public:
    // Compressed bytes are appended to output.
    explicit LzwEncoder(std::vector<std::uint8_t>& output);
    ~LzwEncoder();
    LzwEncoder(const LzwEncoder&) = delete;
    LzwEncoder& operator=(const LzwEncoder&) = delete;

    void Write(std::span<const std::uint8_t> data);
    // Writes the last code, EndCode and the padding. Nothing may be written after it.
    void Finish();

private:
    struct Table;

    void PutCode(unsigned code);
    void EmitString(unsigned code);
    void Reset();
    void FlushBits();
    void FlushPending();

    std::vector<std::uint8_t>& output_;
    std::unique_ptr<Table> table_;
    int current_ = -1;  // code of the string matched so far; -1 before the first byte
    unsigned nextCode_ = 0;
    int codeWidth_ = 0;
    unsigned codeMask_ = 0;
    bool firstAfterReset_ = true;
    std::uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;
    // Whole bytes gather here and go to output_ in blocks.
    std::uint8_t pending_[4096];
    std::size_t pendingCount_ = 0;
};

// The whole stream for data in one call.
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> data);

}  // namespace install::bunch
