// Writes the program file's icon: the product's mark drawn from its description
// (ProductPicture.h) at every size of kSizes, as one .ico file.
//   palvero_make_icon OUTPUT.ico
#include <cstdio>
#include <exception>
#include <fstream>

#include "IconFile.h"
#include "IconImages.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: palvero_make_icon OUTPUT.ico\n", stderr);
    return 2;
  }
  try {
    const std::vector<uint8_t> file = palvero::icon::MakeIconFile(palvero::icon::MarkImages());
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "palvero_make_icon: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "palvero_make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
