#include "platform/posix/StatusArt.h"

#include <algorithm>
#include <cmath>

namespace palvero::posix {
namespace {

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// How much of a pixel at distance d from a centre lies inside a ring from inner to outer.
double RingCover(double d, double inner, double outer) {
  return std::clamp(std::min(d - inner + 0.5, outer - d + 0.5), 0.0, 1.0);
}

constexpr Rgb kSkyTop{18, 52, 96};
constexpr Rgb kSkyBottom{0, 0, 0};
constexpr Rgb kRing{64, 200, 190};
constexpr Rgb kDisc{28, 92, 140};

}  // namespace

std::vector<unsigned char> LogoPixels() {
  std::vector<unsigned char> pixels(kLogoWidth * kLogoHeight * 3);
  const double cx = kLogoWidth / 2.0, cy = 118.0;
  for (int y = 0; y < kLogoHeight; ++y) {
    for (int x = 0; x < kLogoWidth; ++x) {
      Rgb c = Mix(kSkyTop, kSkyBottom, y / 290.0);
      double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      c = Mix(c, Mix(kDisc, kSkyTop, d / 78.0), RingCover(d, -1.0, 78.0) * 0.8);
      c = Mix(c, kRing, RingCover(d, 78.0, 90.0));
      // The tail of the "Q".
      double along = (x - cx) - (y - cy);
      double across = std::abs((x - cx) + (y - cy) - 150.0) / std::sqrt(2.0);
      if (along > -20 && along < 40) c = Mix(c, kRing, std::clamp(7.0 - across, 0.0, 1.0));
      unsigned char* p = &pixels[(y * kLogoWidth + x) * 3];
      p[0] = static_cast<unsigned char>(c.r);
      p[1] = static_cast<unsigned char>(c.g);
      p[2] = static_cast<unsigned char>(c.b);
    }
  }
  return pixels;
}

std::vector<unsigned char> IconPixels() {
  std::vector<unsigned char> pixels(kIconSize * kIconSize * 4);
  const double c = kIconSize / 2.0;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
      double ring = RingCover(d, 4.5, 7.5);
      double disc = RingCover(d, -1.0, 4.5);
      Rgb col = Mix(kDisc, kRing, ring);
      unsigned char* p = &pixels[(y * kIconSize + x) * 4];
      p[0] = static_cast<unsigned char>(col.r);
      p[1] = static_cast<unsigned char>(col.g);
      p[2] = static_cast<unsigned char>(col.b);
      p[3] = static_cast<unsigned char>(255 * std::max(ring, disc));
    }
  }
  return pixels;
}

}  // namespace palvero::posix
