/*
 * Intersects two rectangles by their inner edges; ones that merely touch give the all-zero Rect.
 */
#include "platform/gui/Geometry.h"

#include <algorithm>

namespace platform::gui {

Rect IntersectRect(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? Rect{} : r;
}

}  // namespace platform::gui
