// Writes a placeable Windows metafile record by record: the GDI calls a picture needs,
// each stored as the published metafile format stores it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::wmfgen {

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct LogFont {
    int height = 0;  // negative: the character height
    int weight = 400;
    bool italic = false;
    int pitchAndFamily = 0;
    std::string faceName;
};

class WmfWriter {
public:
    // The picture's bounding box in logical units and how many of them make an inch.
    WmfWriter(int width, int height, int unitsPerInch);

    // Object-creating records return the object's slot: the lowest free one, as GDI assigns them.
    int CreateNullPen();
    int CreateSolidBrush(Colour colour);
    int CreateFont(const LogFont& font);
    void SelectObject(int slot);
    void DeleteObject(int slot);

    void SetWindowOrg(int x, int y);
    void SetWindowExt(int cx, int cy);
    void SetBkMode(int mode);
    void SetTextAlign(unsigned align);
    void SetTextColor(Colour colour);
    void Rectangle(int left, int top, int right, int bottom);
    void TextOut(int x, int y, const std::string& text);

    // The whole file: placeable header, metafile header, the records and the end record.
    std::vector<std::uint8_t> Finish();

private:
    void Record(std::uint16_t function, const std::vector<std::uint16_t>& parameters);
    int TakeSlot();

    int width_;
    int height_;
    int unitsPerInch_;
    std::vector<std::uint16_t> records_;
    std::vector<bool> slots_;
    std::uint32_t maxRecordWords_ = 0;
};

}  // namespace tools::wmfgen
