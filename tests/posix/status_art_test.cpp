// The status window's client area as FLTK takes it: the picture's pixels as RGB bytes, row by
// row, at the place and scale of each display resolution.
#include <gtest/gtest.h>

#include "platform/ProductPicture.h"
#include "platform/ScreenUnits.h"
#include "platform/posix/StatusArt.h"

namespace palvero::posix {
namespace {

TEST(StatusArtTest, TheCanvasIsThePicturesPixelsAsRgbBytes) {
  struct Case {
    int width, height, dpi;
    unsigned background;
  };
  const Case kCases[] = {
      {355, 298, 96, 0x000000},
      {532, 447, 144, 0x000000},
      {710, 596, 192, 0x000000},
      {101, 37, 120, 0x123456},  // an odd width, a background of three different channels
  };
  for (const Case& c : kCases) {
    const std::vector<unsigned char> bytes = CanvasPixels(c.width, c.height, c.dpi, c.background);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(c.width) * c.height * 3) << c.dpi;
    const double place = units::TwipsToPixelsExact(-15, c.dpi);
    const picture::Image image =
        picture::DrawPicture(c.width, c.height, place, place,
                             c.dpi / static_cast<double>(units::kDefaultDpi), c.background);
    int wrong = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const uint32_t p = image.pixels[i];
      if (bytes[3 * i] != ((p >> 16) & 0xFF) || bytes[3 * i + 1] != ((p >> 8) & 0xFF) ||
          bytes[3 * i + 2] != (p & 0xFF))
        ++wrong;
    }
    EXPECT_EQ(wrong, 0) << c.dpi;
  }
}

}  // namespace
}  // namespace palvero::posix
