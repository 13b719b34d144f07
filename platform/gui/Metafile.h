// Windows metafiles (WMF), optionally with the 22-byte placeable header, played onto a Painter.
#pragma once

#include "platform/gui/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>

namespace platform::gui {

class Painter;

constexpr std::uint32_t PLACEABLE_KEY = 0x9AC6CDD7u;
constexpr std::size_t PLACEABLE_HEADER_SIZE = 22;

struct PlaceableHeader {
    Rect bounds;  // the signed 16-bit bounding box
    int unitsPerInch = 0;
};

// The placeable header at the start of the bytes; none when they do not start with its key
// or are too short.
std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const std::uint8_t> bytes);

// The metafile proper (without a placeable header): its standard 18-byte header checked,
// cut to the size the header gives (its size field counts 16-bit words); none when it is no
// metafile.
std::optional<std::span<const std::uint8_t>> MetafileBits(std::span<const std::uint8_t> bytes);

// PlayMetaFile: plays the records onto the painter (in its current mapping, which the
// records may change) until the end record. Records are bounds-checked: an unknown record is
// skipped, a record that runs past the end or is malformed stops the play with false. The
// painter's state is saved and restored around the play, as Windows does; the objects the
// metafile creates are its own.
bool PlayMetaFile(Painter& painter, std::span<const std::uint8_t> metafile);

}  // namespace platform::gui
