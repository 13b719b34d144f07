// The main window's picture: a blue gradient of bands with the product's name.
#pragma once

#include <cstdint>
#include <vector>

namespace tools::wmfgen {

// The picture's bounding box, in logical units (the screen size the picture is laid out for).
inline constexpr int kPictureWidth = 1024;
inline constexpr int kPictureHeight = 768;

// The bytes of the placeable metafile.
std::vector<std::uint8_t> BackgroundPicture();

}  // namespace tools::wmfgen
