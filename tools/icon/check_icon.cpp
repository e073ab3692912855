// Checks the icon a build put into a Windows program (or an .ico file): the mark of the
// product's description at every size of kSizes, pixel for pixel.
//   palvero_check_icon PROGRAM.exe|FILE.ico
// Prints the sizes found; ends with 1 and the first difference when they are not the mark's.
#include <cstdio>
#include <exception>
#include <string>

#include "IconFile.h"
#include "IconImages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: palvero_check_icon PROGRAM.exe|FILE.ico\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  try {
    const std::vector<uint8_t> file = palvero::icon::ReadWholeFile(path);
    const bool ico = path.size() > 4 && path.compare(path.size() - 4, 4, ".ico") == 0;
    const std::vector<palvero::icon::IconImage> images =
        ico ? palvero::icon::ReadIconFile(file) : palvero::icon::ReadProgramIcons(file);
    std::printf("%s:", path.c_str());
    for (const auto& image : images) std::printf(" %dx%d", image.width, image.height);
    std::printf("\n");
    if (const std::string difference = palvero::icon::DifferenceFromMark(images);
        !difference.empty()) {
      std::fprintf(stderr, "palvero_check_icon: %s: %s\n", path.c_str(), difference.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "palvero_check_icon: %s: %s\n", path.c_str(), e.what());
    return 1;
  }
  return 0;
}
