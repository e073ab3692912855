// The product's picture and icon, drawn from their description: in place at 96 dots per inch,
// sharp at every scale (an edge is never wider than a device pixel, as a stretched bitmap's
// would be), and the icon's shape on a transparent square.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ProductPicture.h"

namespace palvero::picture {
namespace {

constexpr uint32_t kBackground = 0x000000;
constexpr uint32_t kGold = 0xE8B84A;  // the ring's colour

uint32_t At(const Image& image, int x, int y) {
  return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
}

TEST(ProductPictureTest, AtItsOwnScaleEveryPixelIsThePicturesOrTheBackgrounds) {
  // The status window at 96 dots per inch: 355 x 298, the picture at (-1, -1).
  const Image window = DrawPicture(355, 298, -1, -1, 1.0, 0x123456);
  const Image picture = DrawPicture(kWidth, kHeight, 0, 0, 1.0, kBackground);
  ASSERT_EQ(window.pixels.size(), 355u * 298u);
  int differing = 0;
  for (int y = 0; y < 298; ++y)
    for (int x = 0; x < 355; ++x) {
      const bool inside = x + 1 < kWidth && y + 1 < kHeight;
      if (At(window, x, y) != (inside ? At(picture, x + 1, y + 1) : 0x123456u)) ++differing;
    }
  EXPECT_EQ(differing, 0);
  // 354 pixels from -1: the last two columns are the background's.
  EXPECT_EQ(At(window, 353, 10), 0x123456u);
  EXPECT_NE(At(window, 352, 10), 0x123456u);
}

// Across the ring's outer edge on the row through its centre, counted in device pixels: the
// pixels neither sky nor gold. A bitmap stretched to 2x would blend over two or more.
int BlendedAcrossTheRingsLeftEdge(double scale) {
  const int width = static_cast<int>(kWidth * scale), height = static_cast<int>(kHeight * scale);
  const Image image = DrawPicture(width, height, 0, 0, scale, kBackground);
  const int row = static_cast<int>(118 * scale);
  // From inside the ring (gold) leftwards out to the sky.
  int x = static_cast<int>((177 - 84) * scale);
  EXPECT_EQ(At(image, x, row), kGold) << scale;
  while (x > 0 && At(image, x, row) == kGold) --x;
  const uint32_t sky = At(image, 1, row);  // the row's sky, the same all along it
  int blended = 0;
  for (; x > 0 && At(image, x, row) != sky; --x) ++blended;
  return blended;
}

TEST(ProductPictureTest, EdgesStaySharpAtEveryScale) {
  for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0})
    EXPECT_LE(BlendedAcrossTheRingsLeftEdge(scale), 1) << scale;
}

TEST(ProductPictureTest, AScaledPictureShowsTheSameShapesAtTheirScaledPlaces) {
  const Image one = DrawPicture(kWidth, kHeight, 0, 0, 1.0, kBackground);
  const Image two = DrawPicture(kWidth * 2, kHeight * 2, 0, 0, 2.0, kBackground);
  // Away from edges, a pixel of the picture and the four it becomes agree closely.
  int far = 0;
  for (int y = 2; y < kHeight - 2; y += 7)
    for (int x = 2; x < kWidth - 2; x += 7) {
      const uint32_t a = At(one, x, y), b = At(two, 2 * x + 1, 2 * y + 1);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                     static_cast<int>((b >> shift) & 0xFF)) > 48)
          ++far;
    }
  // Only samples that straddle an edge may differ that much.
  EXPECT_LT(far, 40);
}

TEST(ProductPictureTest, AnAreaOutsideThePictureIsAllBackground) {
  const Image image = DrawPicture(20, 10, 30, 0, 1.0, 0xABCDEF);
  for (uint32_t p : image.pixels) EXPECT_EQ(p, 0xABCDEFu);
  EXPECT_TRUE(DrawPicture(0, 0, 0, 0, 1.0, 0).pixels.empty());
  EXPECT_TRUE(DrawPicture(-5, 3, 0, 0, 1.0, 0).pixels.empty());
}

TEST(ProductPictureTest, TheIconIsTheMarkOnATransparentSquare) {
  for (int size : {16, 24, 32, 48}) {
    const Image icon = DrawIcon(size);
    ASSERT_EQ(icon.pixels.size(), static_cast<size_t>(size * size));
    auto alpha = [&](int x, int y) { return icon.pixels[static_cast<size_t>(y) * size + x] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u) << size;  // a corner: no mark
    EXPECT_EQ(alpha(size - 1, 0), 0u) << size;
    EXPECT_EQ(alpha(size / 2, size / 2), 255u) << size;  // the disc
    // The ring crosses the middle row opaque and gold.
    bool gold = false;
    for (int x = 0; x < size / 2; ++x)
      gold |= alpha(x, size / 2) == 255 && At(icon, x, size / 2) == kGold;
    EXPECT_TRUE(gold) << size;
  }
}

}  // namespace
}  // namespace palvero::picture
