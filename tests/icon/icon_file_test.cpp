// The program file's icon: the .ico made from the product's description holds the mark at every
// size and reads back pixel for pixel, and the check that a build runs on Palvero.exe notices
// what would make the icon wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "IconFile.h"
#include "IconImages.h"

namespace palvero::icon {
namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(IconFileTest, TheFileHoldsTheMarkAtEverySizeAndReadsBackAsIt) {
  const std::vector<uint8_t> file = MakeIconFile(MarkImages());
  const std::vector<IconImage> images = ReadIconFile(file);
  ASSERT_EQ(images.size(), std::size(kSizes));
  EXPECT_EQ(DifferenceFromMark(images), "");
  // The directory: 8 entries, their sizes (0 stands for 256), 32 bits a pixel; the 256-pixel
  // image as PNG, the others as bitmaps whose mask is set exactly where the mark is
  // transparent.
  ASSERT_EQ(file[4], 8);
  for (size_t i = 0; i < std::size(kSizes); ++i) {
    const size_t entry = 6 + 16 * i;
    const int size = kSizes[i];
    EXPECT_EQ(file[entry], size & 0xFF) << size;
    EXPECT_EQ(file[entry + 6], 32) << size;
    const size_t at = Le32(file, entry + 12);
    const bool png = std::memcmp(file.data() + at, "\x89PNG", 4) == 0;
    EXPECT_EQ(png, size == 256) << size;
    if (png) continue;
    const size_t mask = at + 40 + static_cast<size_t>(size) * size * 4;
    const size_t stride = (size + 31) / 32 * 4;
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const bool masked = file[mask + (size - 1 - y) * stride + x / 8] & (0x80 >> (x % 8));
        const bool transparent = images[i].pixels[static_cast<size_t>(y) * size + x] >> 24 == 0;
        if (masked != transparent) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << size;
  }
}

TEST(IconFileTest, TheCheckNamesWhatDiffersFromTheMark) {
  struct Case {
    const char* what;
    void (*change)(std::vector<IconImage>&);
    const char* expected;  // the start of the difference
  };
  const Case kCases[] = {
      {"a size left out", [](std::vector<IconImage>& v) { v.erase(v.begin() + 1); },
       "sizes 16x16 24x24"},
      {"two sizes swapped", [](std::vector<IconImage>& v) { std::swap(v[0], v[7]); },
       "sizes 256x256 20x20"},
      {"one pixel of the largest",
       [](std::vector<IconImage>& v) { v[7].pixels[128 * 256 + 128] ^= 0x00000100; },
       "256x256: pixel (128, 128)"},
      {"the transparency of a corner",
       [](std::vector<IconImage>& v) { v[0].pixels[0] = 0xFF000000; },
       "16x16: pixel (0, 0) is FF000000"},
  };
  for (const Case& c : kCases) {
    std::vector<IconImage> images = MarkImages();
    c.change(images);
    const std::string difference = DifferenceFromMark(ReadIconFile(MakeIconFile(images)));
    EXPECT_EQ(difference.rfind(c.expected, 0), 0u) << c.what << ": " << difference;
  }
}

TEST(IconFileTest, ADamagedFileIsRefused) {
  const std::vector<uint8_t> good = MakeIconFile(MarkImages());
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<uint8_t> cursor = good;
  cursor[2] = 2;
  std::vector<uint8_t> pastTheEnd = good;
  pastTheEnd[6 + 12 + 3] = 0x7F;  // the first image's offset far beyond the file
  std::vector<uint8_t> packed = good;
  const size_t png = Le32(good, 6 + 16 * 7 + 12);
  packed[png + 8 + 25 + 8 + 10] ^= 0xFF;  // inside the PNG's compressed data
  const Case kCases[] = {
      {"empty", {}},
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"a cursor", cursor},
      {"an image beyond the file", pastTheEnd},
      {"damaged compressed data", packed},
  };
  for (const Case& c : kCases) EXPECT_THROW(ReadIconFile(c.file), std::runtime_error) << c.what;
}

}  // namespace
}  // namespace palvero::icon
