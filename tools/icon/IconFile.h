// The program file's icon: the product's mark (ProductPicture.h) at every size Explorer shows,
// as the bytes of an .ico file, and the way back from an .ico file or from a Windows program's
// resources to the images, to check what a build put there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace palvero::icon {

// The sizes of the icon, smallest first: the small and large icons at 100 to 250 % of 96 dots
// per inch, and Explorer's largest view.
inline constexpr int kSizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

// One image of an icon: pixels as 0xAARRGGBB with straight alpha, rows from the top.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// An .ico file holding `images` in their order: 32-bit images with alpha and a mask, each
// 256-pixel image as PNG (as Windows stores its largest icons).
std::vector<uint8_t> MakeIconFile(const std::vector<IconImage>& images);

// The images of an .ico file, in their order. Throws std::runtime_error on a file that is not
// one or holds an image of another kind than MakeIconFile writes.
std::vector<IconImage> ReadIconFile(const std::vector<uint8_t>& file);

// The images of the first icon group in a Windows program's resources (PE32 or PE32+), in the
// group's order. Throws std::runtime_error when the file has no such group or it is damaged.
std::vector<IconImage> ReadProgramIcons(const std::vector<uint8_t>& program);

std::vector<uint8_t> ReadWholeFile(const std::string& path);  // throws std::runtime_error

}  // namespace palvero::icon
