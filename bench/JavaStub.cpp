// "java" and "javaw" for the launcher under measurement: each ends at once. Started as the
// database controller, it first notes the time (CLOCK_MONOTONIC, nanoseconds) in the file that
// PALVERO_BENCH_MARK names, then answers in Palvero.ini of the current folder as a controller
// that connected the database and an application that never reports, so that the launcher goes
// on monitoring until it is ended: [load] db "1", [load] activated "2".
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  bool controller = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).find("ctrlMySql") != std::string::npos) controller = true;
  if (!controller) return 0;

  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (const char* mark = std::getenv("PALVERO_BENCH_MARK")) {
    if (std::FILE* out = std::fopen(mark, "w")) {
      std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(out);
    }
  }

  std::stringstream text;
  text << std::ifstream("Palvero.ini", std::ios::binary).rdbuf();
  std::string settings = text.str();
  Replace(settings, "\ndb=0", "\ndb=1");
  Replace(settings, "\nactivated=0", "\nactivated=2");
  std::ofstream("Palvero.ini", std::ios::binary | std::ios::trunc) << settings;
  return 0;
}
