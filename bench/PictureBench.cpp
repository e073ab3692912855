// The status window's picture as the launcher makes it before its window maps, timed in a fresh
// process, as the launcher makes it once per start:
//   bench_picture picture DPI   the client area's pixels with the picture, at DPI
//   bench_picture fill DPI      the same number of pixels filled with one colour: the baseline
// Prints the milliseconds of that one call.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ScreenUnits.h"
#include "platform/posix/StatusArt.h"

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "picture") != 0 && std::strcmp(argv[1], "fill") != 0)) {
    std::fputs("usage: bench_picture picture|fill DPI\n", stderr);
    return 2;
  }
  const bool picture = std::strcmp(argv[1], "picture") == 0;
  const int dpi = std::atoi(argv[2]);
  // The status window's client area at that resolution (5325 x 4470 twips).
  const int width = palvero::units::TwipsToPixels(5325, dpi);
  const int height = palvero::units::TwipsToPixels(4470, dpi);
  const double start = NowMs();
  std::vector<unsigned char> pixels =
      picture ? palvero::posix::CanvasPixels(width, height, dpi, 0x000000)
              : std::vector<unsigned char>(static_cast<size_t>(width) * height * 3, 0);
  const double end = NowMs();
  // Read back, so that the work cannot be left out.
  static volatile unsigned sink = 0;
  for (size_t i = 0; i < pixels.size(); i += 4096) sink = sink + pixels[i];
  std::printf("%.4f\n", end - start);
  return 0;
}
