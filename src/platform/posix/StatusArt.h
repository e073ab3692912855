// The pictures of the status window, drawn by the program itself: the 354 x 337 logo picture
// (imgQuenlo) and the 16 x 16 window icon. 24-bit RGB, rows from the top.
#pragma once

#include <vector>

namespace palvero::posix {

inline constexpr int kLogoWidth = 354;
inline constexpr int kLogoHeight = 337;
inline constexpr int kIconSize = 16;

std::vector<unsigned char> LogoPixels();  // kLogoWidth * kLogoHeight * 3 bytes
std::vector<unsigned char> IconPixels();  // kIconSize * kIconSize * 4 bytes (RGBA)

}  // namespace palvero::posix
