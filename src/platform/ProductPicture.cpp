#include "platform/ProductPicture.h"

#include <algorithm>
#include <cmath>

namespace palvero::picture {
namespace {

struct Colour {
  double r, g, b;
};

constexpr Colour Rgb(uint32_t value) {
  return {static_cast<double>((value >> 16) & 0xFF), static_cast<double>((value >> 8) & 0xFF),
          static_cast<double>(value & 0xFF)};
}

Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Colour c, double alpha = 1.0) {
  auto channel = [](double v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
  };
  return channel(alpha * 255.0) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// The description. Colours are 0x00RRGGBB; places in picture pixels.
constexpr Colour kSkyTop = Rgb(0x12345F);     // the background at the top...
constexpr Colour kSkyBottom = Rgb(0x000000);  // ...fading to the black the labels sit on
constexpr double kSkyFadeEnd = 290;
constexpr Colour kDisc = Rgb(0x1C5C8C);
constexpr double kDiscOpacity = 0.8;
constexpr Colour kGold = Rgb(0xE8B84A);  // the ring and the tail of the "Q"

// The mark: a disc in a ring, and the tail of the "Q" across the ring's lower right.
struct Mark {
  double cx, cy;
  double disc;                                           // radius of the disc
  double ringIn, ringOut;                                // radii of the ring
  double tailX0, tailY0, tailX1, tailY1, tailHalfWidth;  // the tail, from the centre
};
constexpr Mark kPictureMark{177, 118, 78, 78, 90, 46, 46, 86, 86, 8};
// The icon's mark is bolder, so that its ring stays a ring at 16 pixels.
constexpr Mark kIconMark{0, 0, 60, 56, 80, 40, 40, 78, 78, 13};
constexpr double kIconExtent = 96;  // the icon's square reaches this far from the centre

// Share of a device pixel inside a shape whose signed distance (negative inside) from the
// pixel's centre is `distance` picture pixels, at `scale` device pixels to a picture pixel.
double Cover(double distance, double scale) { return std::clamp(0.5 - distance * scale, 0.0, 1.0); }

double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return Length(x - (x0 + t * dx), y - (y0 + t * dy));
}

// How far from its centre the mark reaches: beyond, a pixel shows none of it.
double Reach(const Mark& m) {
  return std::max(m.ringOut, Length(m.tailX1, m.tailY1) + m.tailHalfWidth);
}

struct MarkCover {
  double disc = 0, ring = 0, tail = 0;
  double centre = 0;  // the pixel's distance from the centre
};

MarkCover CoverOf(const Mark& m, double x, double y, double scale) {
  MarkCover cover;
  cover.centre = Length(x - m.cx, y - m.cy);
  if (cover.centre > Reach(m) + 1 / scale) return cover;
  const double ringMiddle = (m.ringIn + m.ringOut) / 2, ringHalf = (m.ringOut - m.ringIn) / 2;
  cover.disc = Cover(cover.centre - m.disc, scale);
  cover.ring = Cover(std::abs(cover.centre - ringMiddle) - ringHalf, scale);
  cover.tail = Cover(
      SegmentDistance(x, y, m.cx + m.tailX0, m.cy + m.tailY0, m.cx + m.tailX1, m.cy + m.tailY1) -
          m.tailHalfWidth,
      scale);
  return cover;
}

// The disc shades from its own colour at the centre to the sky's at its edge.
Colour DiscColour(const Mark& m, const MarkCover& cover) {
  return Mix(kDisc, kSkyTop, std::clamp(cover.centre / m.disc, 0.0, 1.0));
}

// Share of the device pixel [p, p + 1) inside [from, to).
double Span(int p, double from, double to) {
  return std::clamp(std::min(p + 1.0, to) - std::max(static_cast<double>(p), from), 0.0, 1.0);
}

}  // namespace

Image DrawPicture(int width, int height, double left, double top, double scale,
                  uint32_t background) {
  Image image{std::max(width, 0), std::max(height, 0), {}};
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, background & 0xFFFFFF);
  if (scale <= 0) return image;
  const Colour outside = Rgb(background);
  const double right = left + kWidth * scale, bottom = top + kHeight * scale;
  for (int py = 0; py < image.height; ++py) {
    const double inY = Span(py, top, bottom);
    if (inY == 0) continue;
    const double y = (py + 0.5 - top) / scale;  // the pixel's centre in picture pixels
    const Colour sky = Mix(kSkyTop, kSkyBottom, std::clamp(y / kSkyFadeEnd, 0.0, 1.0));
    const uint32_t skyOnly = Pack(Mix(outside, sky, inY)) & 0xFFFFFF;
    for (int px = 0; px < image.width; ++px) {
      const double inside = inY * Span(px, left, right);
      if (inside == 0) continue;
      const double x = (px + 0.5 - left) / scale;
      const MarkCover cover = CoverOf(kPictureMark, x, y, scale);
      if (inside == inY && cover.disc == 0 && cover.ring == 0 && cover.tail == 0) {
        image.pixels[static_cast<size_t>(py) * image.width + px] = skyOnly;  // most pixels
        continue;
      }
      Colour c = Mix(sky, DiscColour(kPictureMark, cover), cover.disc * kDiscOpacity);
      c = Mix(c, kGold, std::max(cover.ring, cover.tail));
      image.pixels[static_cast<size_t>(py) * image.width + px] =
          Pack(Mix(outside, c, inside)) & 0xFFFFFF;
    }
  }
  return image;
}

Image DrawIcon(int size) {
  Image image{std::max(size, 0), std::max(size, 0), {}};
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (size <= 0) return image;
  const double scale = size / (2 * kIconExtent);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      const double x = (px + 0.5) / scale - kIconExtent, y = (py + 0.5) / scale - kIconExtent;
      const MarkCover cover = CoverOf(kIconMark, x, y, scale);
      // The shapes laid one over the other, with premultiplied colours.
      Colour sum{0, 0, 0};
      double alpha = 0;
      auto over = [&](Colour colour, double a) {
        sum = {colour.r * a + sum.r * (1 - a), colour.g * a + sum.g * (1 - a),
               colour.b * a + sum.b * (1 - a)};
        alpha = a + alpha * (1 - a);
      };
      over(DiscColour(kIconMark, cover), cover.disc);
      over(kGold, std::max(cover.ring, cover.tail));
      const Colour straight =
          alpha > 0 ? Colour{sum.r / alpha, sum.g / alpha, sum.b / alpha} : Colour{0, 0, 0};
      image.pixels[static_cast<size_t>(py) * size + px] = Pack(straight, alpha);
    }
  }
  return image;
}

}  // namespace palvero::picture
