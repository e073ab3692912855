// The product's picture (imgQuenlo) and its window icon, drawn by the program from one small
// description of shapes, so that both platforms show the same picture, crisp at any display
// resolution, without an image in the program. The description is laid out in the picture's
// own pixels at 96 dots per inch (354 x 337); drawing it at another scale places every edge at
// that scale, smoothed over one device pixel.
#pragma once

#include <cstdint>
#include <vector>

namespace palvero::picture {

inline constexpr int kWidth = 354;  // the picture at 96 dots per inch
inline constexpr int kHeight = 337;

// Pixels as 0x00RRGGBB (0xAARRGGBB where a pixel may be transparent), rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// A width x height area (a window's client area) showing the picture with its top left corner
// at (left, top) device pixels, drawn at `scale` device pixels to a picture pixel, and clipped
// by the area; what the picture leaves uncovered is `background` (0x00RRGGBB). At scale 1 and
// a whole-pixel place every pixel is either the picture's or the background's.
Image DrawPicture(int width, int height, double left, double top, double scale,
                  uint32_t background);

// The product's mark alone, on a transparent square of size x size pixels: the window icon.
Image DrawIcon(int size);

}  // namespace palvero::picture
