// The picture of the main window: a Windows metafile from the program's resources, drawn
// stretched onto a rectangle.
#pragma once

#include "platform/gui/Metafile.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::gui {
class Painter;
}

namespace ui {

class MetafilePicture {
public:
    // The resource of type "METAFILE" with that number; false when the program has none or
    // it holds no metafile (the picture is then empty).
    bool LoadFromResource(unsigned number);
    // Plays the metafile onto the rectangle; with a placeable header its bounding box is
    // stretched onto the rectangle. False when there is nothing to play or the play failed.
    bool Draw(platform::gui::Painter& painter, int left, int top, int right, int bottom) const;
    void Clear();

private:
    std::optional<platform::gui::PlaceableHeader> placeableHeader_;
    std::vector<std::uint8_t> metafile_;
};

}  // namespace ui
