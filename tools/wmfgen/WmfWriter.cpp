/*
 * Turns drawing calls into metafile records and serialises them as a byte stream. Each call
 * appends one record of 16-bit words to records_, so a player repeats the calls in the order they
 * were made. Creating calls also claim an entry in slots_, which mirrors the object table the
 * player builds, and selecting or deleting refers to that entry by number. Finish wraps the
 * collected records in the two headers and the end record, using the largest record and the slot
 * count gathered along the way.
 */
#include "tools/wmfgen/WmfWriter.h"

#include <algorithm>

namespace tools::wmfgen {

namespace {

constexpr std::uint16_t META_SETBKMODE = 0x0102;
constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;
constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr std::uint16_t META_RECTANGLE = 0x041B;
constexpr std::uint16_t META_TEXTOUT = 0x0521;

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint16_t kHeaderWords = 9;
constexpr int PS_NULL = 5;
constexpr int BS_SOLID = 0;
constexpr std::size_t kFaceNameBytes = 32;

// Keeps the low 16 bits, so a negative value becomes its two's complement: a font height of -112
// is stored as 0xFF90. Values outside 16 bits wrap without notice.
std::uint16_t Word(int value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
std::uint16_t Low(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }
std::uint16_t High(std::uint32_t value) { return static_cast<std::uint16_t>(value >> 16); }

// Red sits in the lowest byte: {32, 96, 208} gives 0x00D06020, stored as the words 0x6020 and
// 0x00D0.
std::uint32_t ColorRef(Colour c) {
    return static_cast<std::uint32_t>((c.r & 0xFF) | ((c.g & 0xFF) << 8) | ((c.b & 0xFF) << 16));
}

// Bytes packed into little-endian words, the last one padded with 0.
void AppendBytes(std::vector<std::uint16_t>& words, const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // Going through uint8_t keeps a byte above 0x7F from being sign-extended into the other
        // half of the word.
        const auto low = static_cast<std::uint8_t>(bytes[i]);
        const auto high = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[i + 1]) : 0;
        words.push_back(static_cast<std::uint16_t>(low | (high << 8)));
    }
}

void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

WmfWriter::WmfWriter(int width, int height, int unitsPerInch)
    : width_(width), height_(height), unitsPerInch_(unitsPerInch) {}

// The size is in words and counts itself: two for the size, one for the function, then the
// parameters. A rectangle with four parameters is 7 words long.
void WmfWriter::Record(std::uint16_t function, const std::vector<std::uint16_t>& parameters) {
    const auto size = static_cast<std::uint32_t>(3 + parameters.size());
    maxRecordWords_ = std::max(maxRecordWords_, size);
    records_.push_back(Low(size));
    records_.push_back(High(size));
    records_.push_back(function);
    records_.insert(records_.end(), parameters.begin(), parameters.end());
}

// A player puts a new object into its lowest free entry without being told the number, so each
// creating record must be paired with one call here, in the same order. With slots 0 and 2 in use
// the next object gets 1. The vector never shrinks; its length is thus the peak number of entries,
// which Finish writes as the table size.
int WmfWriter::TakeSlot() {
    const auto free = std::find(slots_.begin(), slots_.end(), false);
    if (free != slots_.end()) {
        *free = true;
        return static_cast<int>(free - slots_.begin());
    }
    slots_.push_back(true);
    return static_cast<int>(slots_.size() - 1);
}

int WmfWriter::CreateNullPen() {
    // LOGPEN16: style, width as a point (x, y), colour.
    Record(META_CREATEPENINDIRECT, {Word(PS_NULL), 0, 0, 0, 0});
    return TakeSlot();
}

int WmfWriter::CreateSolidBrush(Colour colour) {
    // LOGBRUSH16: style, colour, hatch.
    const std::uint32_t c = ColorRef(colour);
    Record(META_CREATEBRUSHINDIRECT, {Word(BS_SOLID), Low(c), High(c), 0});
    return TakeSlot();
}

int WmfWriter::CreateFont(const LogFont& font) {
    // LOGFONT16: height, width, escapement, orientation, weight; then the bytes italic,
    // underline, strike-out, charset, output precision, clip precision, quality, pitch and
    // family; then the face name, NUL-terminated in its 32-byte field.
    std::vector<std::uint16_t> p = {Word(font.height), 0, 0, 0, Word(font.weight)};
    p.push_back(static_cast<std::uint16_t>(font.italic ? 1 : 0));                // italic, underline
    p.push_back(0);                                                              // strike-out, ANSI charset
    p.push_back(0);                                                              // precisions
    // The first byte of a pair is the low one, so quality stays 0 and 0x12 becomes 0x1200.
    p.push_back(static_cast<std::uint16_t>((font.pitchAndFamily & 0xFF) << 8));  // quality, pitch and family
    // Cutting at 31 bytes leaves room for at least one NUL; the padded field then always fills 16
    // words, which makes the whole record 28 words.
    std::string face = font.faceName.substr(0, kFaceNameBytes - 1);
    face.resize(kFaceNameBytes, '\0');
    AppendBytes(p, face);
    Record(META_CREATEFONTINDIRECT, p);
    return TakeSlot();
}

void WmfWriter::SelectObject(int slot) { Record(META_SELECTOBJECT, {Word(slot)}); }

// The slot must come from one of the creating calls, as it indexes slots_ directly. Clearing the
// entry keeps the mirror in step with the player's table, and the next object created may get this
// number.
void WmfWriter::DeleteObject(int slot) {
    Record(META_DELETEOBJECT, {Word(slot)});
    slots_[static_cast<std::size_t>(slot)] = false;
}

// Coordinate pairs are stored y first, and rectangles bottom, right, top, left.
void WmfWriter::SetWindowOrg(int x, int y) { Record(META_SETWINDOWORG, {Word(y), Word(x)}); }
void WmfWriter::SetWindowExt(int cx, int cy) { Record(META_SETWINDOWEXT, {Word(cy), Word(cx)}); }
void WmfWriter::SetBkMode(int mode) { Record(META_SETBKMODE, {Word(mode)}); }
void WmfWriter::SetTextAlign(unsigned align) { Record(META_SETTEXTALIGN, {Word(static_cast<int>(align))}); }

void WmfWriter::SetTextColor(Colour colour) {
    const std::uint32_t c = ColorRef(colour);
    Record(META_SETTEXTCOLOR, {Low(c), High(c)});
}

void WmfWriter::Rectangle(int left, int top, int right, int bottom) {
    Record(META_RECTANGLE, {Word(bottom), Word(right), Word(top), Word(left)});
}

void WmfWriter::TextOut(int x, int y, const std::string& text) {
    // The count is in bytes, not words, so the padding byte of an odd length is not drawn: 7
    // characters take 4 words but are counted as 7.
    std::vector<std::uint16_t> p = {Word(static_cast<int>(text.size()))};
    AppendBytes(p, text);
    p.push_back(Word(y));
    p.push_back(Word(x));
    Record(META_TEXTOUT, p);
}

std::vector<std::uint8_t> WmfWriter::Finish() {
    // Works on a copy, so the writer's own records stay without an end record.
    std::vector<std::uint16_t> words = records_;
    words.push_back(3);  // the end record: three words, function 0
    words.push_back(0);
    words.push_back(0);
    // The end record counts too, so a picture without any other record still reports 3.
    const std::uint32_t maxRecord = std::max<std::uint32_t>(maxRecordWords_, 3);
    // The placeable header is not part of this size: an empty picture has 9 + 3 = 12 words.
    const auto totalWords = static_cast<std::uint32_t>(kHeaderWords + words.size());

    std::vector<std::uint16_t> placeable = {Low(kPlaceableKey), High(kPlaceableKey), 0, 0, 0, Word(width_),
                                            Word(height_),      Word(unitsPerInch_), 0, 0};
    // The checksum is the XOR of the ten words before it, so it has to be computed after they are
    // all filled in.
    std::uint16_t checksum = 0;
    for (std::uint16_t word : placeable) checksum ^= word;
    placeable.push_back(checksum);

    // Type 1 (in memory), version 3.0, the object table size, the largest record, no parameters.
    const std::vector<std::uint16_t> header = {1,
                                               kHeaderWords,
                                               0x0300,
                                               Low(totalWords),
                                               High(totalWords),
                                               Word(static_cast<int>(slots_.size())),
                                               Low(maxRecord),
                                               High(maxRecord),
                                               0};
    std::vector<std::uint8_t> out;
    for (std::uint16_t word : placeable) PutWord(out, word);
    for (std::uint16_t word : header) PutWord(out, word);
    for (std::uint16_t word : words) PutWord(out, word);
    return out;
}

}  // namespace tools::wmfgen
