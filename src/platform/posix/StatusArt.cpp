#include "platform/posix/StatusArt.h"

#include "platform/ProductPicture.h"
#include "platform/ScreenUnits.h"

namespace palvero::posix {
namespace {

constexpr int kPictureTwips = -15;  // imgQuenlo's left and top

std::vector<unsigned char> Bytes(const picture::Image& image, bool alpha) {
  std::vector<unsigned char> bytes;
  bytes.reserve(image.pixels.size() * (alpha ? 4 : 3));
  for (uint32_t p : image.pixels) {
    bytes.push_back(static_cast<unsigned char>(p >> 16));
    bytes.push_back(static_cast<unsigned char>(p >> 8));
    bytes.push_back(static_cast<unsigned char>(p));
    if (alpha) bytes.push_back(static_cast<unsigned char>(p >> 24));
  }
  return bytes;
}

}  // namespace

std::vector<unsigned char> CanvasPixels(int width, int height, int dpi, unsigned background) {
  const double place = units::TwipsToPixelsExact(kPictureTwips, dpi);
  return Bytes(picture::DrawPicture(width, height, place, place,
                                    static_cast<double>(dpi) / units::kDefaultDpi, background),
               false);
}

std::vector<unsigned char> IconPixels() { return Bytes(picture::DrawIcon(kIconSize), true); }

}  // namespace palvero::posix
