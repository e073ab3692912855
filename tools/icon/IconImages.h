// The images of the program file's icon: the product's mark drawn at every size of kSizes.
#pragma once

#include <string>
#include <vector>

#include "IconFile.h"

namespace palvero::icon {

std::vector<IconImage> MarkImages();

// What differs between `images` and MarkImages(): the sizes, or the first pixel that differs,
// in words; empty when they are the same.
std::string DifferenceFromMark(const std::vector<IconImage>& images);

}  // namespace palvero::icon
