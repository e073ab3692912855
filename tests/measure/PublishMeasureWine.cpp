// The publish's 25 writes through Windows' own profile functions (WritePrivateProfileStringA), on
// the same files as publish_measure on Linux, for the comparison under Wine. Prints medians in
// milliseconds.
//   publish_measure_wine <folder> [runs]
#include <windows.h>

#include <fstream>
#include <iostream>

#include "measure/PublishFiles.h"

using namespace palvero::measure;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: publish_measure_wine <folder> [runs]\n";
    return 2;
  }
  const std::string file = std::string(argv[1]) + "\\Palvero.ini";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 21;
  const std::pair<const char*, std::string> files[] = {{"real file (36 lines)", RealFile()},
                                                       {"1,000-line file", WithFillerLines(1000)}};
  for (const auto& [name, content] : files) {
    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
      std::ofstream(file, std::ios::binary) << content;
      auto start = std::chrono::steady_clock::now();
      for (size_t i = 0; i < PublishKeys().size(); ++i)
        WritePrivateProfileStringA(PublishKeys()[i].first.c_str(), PublishKeys()[i].second.c_str(),
                                   ValueOf(i, run).c_str(), file.c_str());
      times.push_back(MillisecondsSince(start));
    }
    std::cout << name << ": Wine's profile functions " << Median(times) << " ms\n";
  }
  return 0;
}
