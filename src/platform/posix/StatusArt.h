// The status window's pictures as FLTK takes them: the product's picture (ProductPicture.h)
// drawn over the client area, and the window icon, as bytes.
#pragma once

#include <vector>

namespace palvero::posix {

inline constexpr int kIconSize = 16;

// The client area of width x height pixels at `dpi`: imgQuenlo at -15, -15 twips on the
// background `background` (0x00RRGGBB). 24-bit RGB, rows from the top.
std::vector<unsigned char> CanvasPixels(int width, int height, int dpi, unsigned background);
std::vector<unsigned char> IconPixels();  // kIconSize * kIconSize * 4 bytes (RGBA)

}  // namespace palvero::posix
