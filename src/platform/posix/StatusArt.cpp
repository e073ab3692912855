#include "platform/posix/StatusArt.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/ProductPicture.h"
#include "platform/ScreenUnits.h"

namespace palvero::posix {
namespace {

constexpr int kPictureTwips = -15;  // imgQuenlo's left and top

std::vector<unsigned char> Bytes(const picture::Image& image, bool alpha) {
  const size_t depth = alpha ? 4 : 3;
  std::vector<unsigned char> bytes(image.pixels.size() * depth);
  unsigned char* out = bytes.data();
  for (uint32_t p : image.pixels) {
    out[0] = static_cast<unsigned char>(p >> 16);
    out[1] = static_cast<unsigned char>(p >> 8);
    out[2] = static_cast<unsigned char>(p);
    if (alpha) out[3] = static_cast<unsigned char>(p >> 24);
    out += depth;
  }
  return bytes;
}

}  // namespace

std::vector<unsigned char> CanvasPixels(int width, int height, int dpi, unsigned background) {
  const double place = units::TwipsToPixelsExact(kPictureTwips, dpi);
  std::vector<unsigned char> bytes(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) *
                                   3);
  picture::DrawPictureRows(width, height, place, place,
                           static_cast<double>(dpi) / units::kDefaultDpi, background,
                           [&](int y, const uint32_t* row) {
                             unsigned char* out = bytes.data() + static_cast<size_t>(y) * width * 3;
                             for (int x = 0; x < width; ++x, out += 3) {
                               out[0] = static_cast<unsigned char>(row[x] >> 16);
                               out[1] = static_cast<unsigned char>(row[x] >> 8);
                               out[2] = static_cast<unsigned char>(row[x]);
                             }
                           });
  return bytes;
}

std::vector<unsigned char> IconPixels() { return Bytes(picture::DrawIcon(kIconSize), true); }

}  // namespace palvero::posix
