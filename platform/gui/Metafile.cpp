/*
 * Turns the records of a Windows metafile into calls on a Painter. PlayMetaFile checks the header
 * with MetafileBits, saves the painter's state and walks the records by their size fields, giving
 * each function code and its Params to a Player. The Player keeps the save depth and the table of
 * pens, brushes and fonts that records refer to by index. A false result from it ends the walk,
 * and the painter's state is restored on that path as well. Numbers are little-endian, and sizes
 * in the data count 16-bit words.
 */
#include "platform/gui/Metafile.h"

#include "platform/gui/Painter.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace platform::gui {

namespace {

constexpr std::size_t kHeaderBytes = 18;
// Bounds the object table both when the header sizes it and when Create grows it, so the data
// cannot make it arbitrarily large.
constexpr std::size_t kMaxObjects = 4096;

enum : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_EXTTEXTOUT = 0x0A32,
};

constexpr std::uint16_t ETO_OPAQUE = 0x0002;
constexpr std::uint16_t ETO_CLIPPED = 0x0004;

// Low byte first: bytes 34 12 give 0x1234. There is no bounds check, so the caller makes sure that
// at + 1 lies inside the span.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

// The parameters of one record: 16-bit words, every read checked against the record's end.
class Params {
public:
    explicit Params(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Words() const { return bytes_.size() / 2; }
    bool Has(std::size_t words) const { return words <= Words(); }
    // S16, W and D do not check the position themselves; callers ask Has for the highest word
    // first. D(n) needs words n and n + 1.
    int S16(std::size_t word) const { return static_cast<std::int16_t>(U16(bytes_, word * 2)); }
    std::uint16_t W(std::size_t word) const { return U16(bytes_, word * 2); }
    std::uint32_t D(std::size_t word) const { return U32(bytes_, word * 2); }
    // Bytes from a word position; empty when they run past the record.
    std::span<const std::uint8_t> Bytes(std::size_t word, std::size_t count) const {
        // A count of 0 gives an empty span too, so callers tell failure by comparing the size with
        // the count they asked for.
        if (word * 2 + count > bytes_.size()) return {};
        return bytes_.subspan(word * 2, count);
    }

private:
    std::span<const std::uint8_t> bytes_;
};

using GdiObject = std::variant<std::monostate, Pen, Brush, Font>;

class Player {
public:
    Player(Painter& painter, std::size_t objectSlots, int baseDepth)
        : painter_(painter), objects_(objectSlots), baseDepth_(baseDepth), depth_(baseDepth) {}

    // False when the record is malformed.
    bool Play(std::uint16_t function, const Params& p) {
        // In `p.Has(n) && (call, true)` a record that is too short yields false before a word is
        // read. The comma drops the painter's return value, so a setting the painter refuses does
        // not count as malformed.
        switch (function) {
        case META_SAVEDC: depth_ = painter_.SaveDC(); return true;
        case META_RESTOREDC: return p.Has(1) && (RestoreDC(p.S16(0)), true);
        case META_SETBKMODE: return p.Has(1) && (painter_.SetBkMode(p.W(0)), true);
        case META_SETMAPMODE: return p.Has(1) && (painter_.SetMapMode(p.W(0)), true);
        case META_SETTEXTALIGN: return p.Has(1) && (painter_.SetTextAlign(p.W(0)), true);
        case META_SETBKCOLOR: return p.Has(2) && (painter_.SetBkColor(p.D(0) & 0xFFFFFF), true);
        case META_SETTEXTCOLOR: return p.Has(2) && (painter_.SetTextColor(p.D(0) & 0xFFFFFF), true);
        // Coordinate pairs are stored y first.
        case META_SETWINDOWORG: return p.Has(2) && (painter_.SetWindowOrg(p.S16(1), p.S16(0)), true);
        case META_SETWINDOWEXT: return p.Has(2) && (painter_.SetWindowExt(p.S16(1), p.S16(0)), true);
        case META_SETVIEWPORTORG: return p.Has(2) && (painter_.SetViewportOrg(p.S16(1), p.S16(0)), true);
        case META_SETVIEWPORTEXT: return p.Has(2) && (painter_.SetViewportExt(p.S16(1), p.S16(0)), true);
        case META_MOVETO: return p.Has(2) && (painter_.MoveTo(Point{p.S16(1), p.S16(0)}), true);
        case META_LINETO: return p.Has(2) && (painter_.LineTo(Point{p.S16(1), p.S16(0)}), true);
        case META_RECTANGLE:
            if (!p.Has(4)) return false;
            // Stored as bottom, right, top, left, hence the reversed indices.
            painter_.Rectangle(Rect{p.S16(3), p.S16(2), p.S16(1), p.S16(0)});
            return true;
        case META_CREATEPENINDIRECT:
            if (!p.Has(5)) return false;
            // The width takes two words, of which only the first is used; the colour follows in
            // words 3 and 4.
            return Create(Pen{p.W(0) & 0xF, p.S16(1), p.D(3) & 0xFFFFFF});
        case META_CREATEBRUSHINDIRECT:
            if (!p.Has(3)) return false;
            // Hatched brushes are drawn solid in their colour.
            return Create(Brush{p.W(0) == BS_NULL ? BS_NULL : BS_SOLID, p.D(1) & 0xFFFFFF});
        case META_CREATEFONTINDIRECT: return CreateFont(p);
        case META_SELECTOBJECT: return p.Has(1) && (Select(p.W(0)), true);
        case META_DELETEOBJECT:
            if (!p.Has(1)) return false;
            // Emptying the slot lets Create reuse it. The painter holds its own copy of a selected
            // object, so drawing goes on with it unchanged.
            if (p.W(0) < objects_.size()) objects_[p.W(0)] = std::monostate{};
            return true;
        case META_POLYGON: return Polygon(p);
        case META_POLYPOLYGON: return PolyPolygon(p);
        case META_TEXTOUT: return TextOut(p);
        case META_EXTTEXTOUT: return ExtTextOut(p);
        default: return true;  // records this player does not draw are skipped
        }
    }

private:
    // The metafile may only go back to states it saved itself, never to the caller's.
    void RestoreDC(int saved) {
        // Computes the depth that Painter::RestoreDC would leave. With baseDepth_ 1 and one save
        // by the metafile, depth_ is 2: restoring -1 gives 1 and is allowed, a second -1 gives 0
        // and is ignored, since it would pop the state PlayMetaFile saved.
        const int newDepth = saved > 0 ? saved - 1 : depth_ + saved;
        if (saved == 0 || newDepth < baseDepth_) return;
        if (painter_.RestoreDC(saved)) depth_ = newDepth;
    }

    bool Create(GdiObject object) {
        // Records name objects by slot number, so a new object must take the lowest free slot:
        // after slots 0 to 2 are filled and 1 is deleted, the next object becomes 1. Any other
        // choice would make later select records pick the wrong object.
        for (GdiObject& slot : objects_) {
            if (std::holds_alternative<std::monostate>(slot)) {
                slot = std::move(object);
                return true;
            }
        }
        if (objects_.size() >= kMaxObjects) return true;  // a full table drops the object, as GDI does
        objects_.push_back(std::move(object));
        return true;
    }

    void Select(std::size_t index) {
        if (index >= objects_.size()) return;
        // An empty slot matches none of the three types, so the current selection stays.
        if (auto* pen = std::get_if<Pen>(&objects_[index])) painter_.SelectPen(*pen);
        if (auto* brush = std::get_if<Brush>(&objects_[index])) painter_.SelectBrush(*brush);
        if (auto* font = std::get_if<Font>(&objects_[index])) painter_.SelectFont(*font);
    }

    bool CreateFont(const Params& p) {
        // LOGFONT with 16-bit fields: height, width, escapement, orientation, weight, then bytes
        // italic, underline, strike-out, charset, 4 more, and the face name.
        if (!p.Has(9)) return false;
        Font font;
        font.height = p.S16(0);
        font.weight = p.S16(4);
        const std::span<const std::uint8_t> flags = p.Bytes(5, 2);
        font.italic = flags[0] != 0;
        font.underline = flags[1] != 0;
        // The face name starts after 9 words, that is 18 bytes, and may be cut short by the
        // record: 13 words leave 26 - 18 = 8 bytes. The Has(9) test above keeps this subtraction
        // from wrapping.
        const std::span<const std::uint8_t> face = p.Bytes(9, std::min<std::size_t>(32, p.Words() * 2 - 18));
        for (std::uint8_t c : face) {
            if (c == 0) break;
            font.faceName += static_cast<char>(c);
        }
        return Create(std::move(font));
    }

    static bool ReadPoints(const Params& p, std::size_t from, std::size_t count, std::vector<Point>& points) {
        // Checked before anything is read, so a count too large for the record fails here. Points
        // are stored x first, unlike the coordinate pairs in Play.
        if (!p.Has(from + 2 * count)) return false;
        for (std::size_t i = 0; i < count; ++i) points.push_back(Point{p.S16(from + 2 * i), p.S16(from + 2 * i + 1)});
        return true;
    }

    bool Polygon(const Params& p) {
        if (!p.Has(1)) return false;
        std::vector<Point> points;
        if (!ReadPoints(p, 1, p.W(0), points)) return false;
        painter_.Polygon(points);
        return true;
    }

    bool PolyPolygon(const Params& p) {
        if (!p.Has(1)) return false;
        const std::size_t polygons = p.W(0);
        if (!p.Has(1 + polygons)) return false;
        std::vector<std::vector<Point>> all(polygons);
        // The counts of all polygons come first, then all points. For two polygons of 3 and 4
        // points, the counts are words 1 and 2, and the points start at words 3 and 9 and end
        // before word 17. Drawing waits until everything has been read, so a malformed record
        // draws nothing.
        std::size_t at = 1 + polygons;
        for (std::size_t i = 0; i < polygons; ++i) {
            const std::size_t count = p.W(1 + i);
            if (!ReadPoints(p, at, count, all[i])) return false;
            at += 2 * count;
        }
        painter_.PolyPolygon(all);
        return true;
    }

    bool TextOut(const Params& p) {
        if (!p.Has(1)) return false;
        const std::size_t length = p.W(0);
        // Text of odd length is padded to a full word, and y and x follow it. A length of 5 takes
        // 3 words, which puts y at word 4 and x at word 5, so the record needs 6 words.
        const std::size_t textWords = (length + 1) / 2;
        const std::span<const std::uint8_t> text = p.Bytes(1, length);
        if (!p.Has(1 + textWords + 2) || text.size() != length) return false;
        painter_.TextOut(p.S16(1 + textWords + 1), p.S16(1 + textWords), std::string(text.begin(), text.end()));
        return true;
    }

    bool ExtTextOut(const Params& p) {
        if (!p.Has(4)) return false;
        const int y = p.S16(0);
        const int x = p.S16(1);
        const std::size_t length = p.W(2);
        const std::uint16_t options = p.W(3);
        std::size_t at = 4;
        std::optional<Rect> rect;
        // The rectangle is present only with one of these options, so the text starts at word 8
        // with it and at word 4 without. Its order is left, top, right, bottom, not reversed as in
        // META_RECTANGLE.
        if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
            if (!p.Has(at + 4)) return false;
            rect = Rect{p.S16(at), p.S16(at + 1), p.S16(at + 2), p.S16(at + 3)};
            at += 4;
        }
        const std::span<const std::uint8_t> text = p.Bytes(at, length);
        if (text.size() != length) return false;
        // Confines the clipping to this record. The save is undone by the RestoreDC(-1) below, so
        // depth_ needs no change.
        painter_.SaveDC();
        if (rect && (options & ETO_OPAQUE)) {
            // The setter returns the previous colour, so setting a dummy and putting the old one
            // back reads the current background.
            const COLORREF background = painter_.SetBkColor(0);
            painter_.SetBkColor(background);
            painter_.FillSolidRect(*rect, background);
        }
        if (rect && (options & ETO_CLIPPED)) painter_.IntersectClipRect(*rect);
        painter_.TextOut(x, y, std::string(text.begin(), text.end()));
        painter_.RestoreDC(-1);
        return true;
    }

    Painter& painter_;
    std::vector<GdiObject> objects_;
    int baseDepth_;
    int depth_;
};

}  // namespace

std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const std::uint8_t> bytes) {
    // The length test must come first, because U32 does not check its position.
    if (bytes.size() < PLACEABLE_HEADER_SIZE || U32(bytes, 0) != PLACEABLE_KEY) return std::nullopt;
    auto s16 = [&](std::size_t at) { return static_cast<int>(static_cast<std::int16_t>(U16(bytes, at))); };
    PlaceableHeader header;
    header.bounds = Rect{s16(6), s16(8), s16(10), s16(12)};
    header.unitsPerInch = U16(bytes, 14);
    return header;
}

std::optional<std::span<const std::uint8_t>> MetafileBits(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes) return std::nullopt;
    const std::uint16_t type = U16(bytes, 0);
    const std::uint16_t headerWords = U16(bytes, 2);
    // Bytes that still begin with a placeable header are refused here, since the low word of its
    // key, 0xCDD7, is neither 1 nor 2; callers pass what follows that header.
    if ((type != 1 && type != 2) || headerWords != kHeaderBytes / 2) return std::nullopt;
    // Doubled in 64 bits: in 32 bits a size field of 0x80000009 would wrap to 18 and pass as a
    // bare header.
    const std::uint64_t size = static_cast<std::uint64_t>(U32(bytes, 6)) * 2;
    if (size < kHeaderBytes || size > bytes.size()) return std::nullopt;
    return bytes.first(static_cast<std::size_t>(size));
}

bool PlayMetaFile(Painter& painter, std::span<const std::uint8_t> metafile) {
    const auto bits = MetafileBits(metafile);
    if (!bits) return false;
    const std::size_t objectSlots = std::min<std::size_t>(U16(*bits, 10), kMaxObjects);
    const int saved = painter.SaveDC();
    // The depth returned by SaveDC becomes the floor below which the records cannot restore.
    Player player(painter, objectSlots, saved);
    bool ok = false;
    std::size_t at = kHeaderBytes;
    while (at + 6 <= bits->size()) {
        const std::uint64_t recordBytes = static_cast<std::uint64_t>(U32(*bits, at)) * 2;
        const std::uint16_t function = U16(*bits, at + 4);
        // A record has at least 6 bytes, 4 for its size and 2 for its function. A size of 0 would
        // never advance the loop, and one under 6 would wrap the parameter length below. A size
        // field of 7 means 14 bytes, of which 8 are parameters.
        if (recordBytes < 6 || recordBytes > bits->size() - at) break;
        if (function == META_EOF) {
            ok = true;
            break;
        }
        if (!player.Play(function, Params(bits->subspan(at + 6, static_cast<std::size_t>(recordBytes) - 6)))) break;
        at += static_cast<std::size_t>(recordBytes);
    }
    // Reached from every way out of the loop; it also discards states the metafile saved and did
    // not restore. Without an end record the result stays false, though what was drawn remains.
    painter.RestoreDC(saved);
    return ok;
}

}  // namespace platform::gui
