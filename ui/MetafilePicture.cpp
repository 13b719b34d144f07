/*
 * Loads a metafile from the resources into its own buffer and plays it when asked. An empty
 * metafile_ means there is no picture, and Draw then returns false.
 */
#include "ui/MetafilePicture.h"

#include "platform/gui/Painter.h"
#include "resources/Resources.h"

namespace ui {

namespace gui = platform::gui;

bool MetafilePicture::LoadFromResource(unsigned number) {
    Clear();
    std::span<const std::uint8_t> bytes = resources::FindResource("METAFILE", number);
    if (bytes.empty()) return false;
    std::optional<gui::PlaceableHeader> header = gui::ReadPlaceableHeader(bytes);
    // The placeable header stands before the metafile's own header, so it is cut off before the
    // size is read.
    if (header) bytes = bytes.subspan(gui::PLACEABLE_HEADER_SIZE);
    // The size of the metafile proper comes from its own header, in 16-bit words.
    const auto bits = gui::MetafileBits(bytes);
    if (!bits) return false;
    // The members are set only after the last check, so a failed load leaves the picture empty.
    placeableHeader_ = header;
    metafile_.assign(bits->begin(), bits->end());
    return true;
}

bool MetafilePicture::Draw(gui::Painter& painter, int left, int top, int right, int bottom) const {
    if (metafile_.empty()) return false;
    const int saved = painter.SaveDC();
    if (placeableHeader_) {
        const gui::Rect& box = placeableHeader_->bounds;
        // This mode scales each axis by itself: a box of 1000 by 500 on a rectangle of 200 by 200
        // at 0,0 takes its point 500,250 to 100,100.
        painter.SetMapMode(gui::MM_ANISOTROPIC);
        painter.SetWindowOrg(box.left, box.top);
        painter.SetWindowExt(box.right - box.left, box.bottom - box.top);
        painter.SetViewportOrg(left, top);
        painter.SetViewportExt(right - left, bottom - top);
    }
    const bool played = gui::PlayMetaFile(painter, metafile_);
    painter.RestoreDC(saved);
    return played;
}

void MetafilePicture::Clear() {
    placeableHeader_.reset();
    metafile_.clear();
}

}  // namespace ui
