// Stands in for xdg-open in the end-to-end runs: records which address the launcher asked the
// desktop to open, one line per call, in the file that PALVERO_E2E_OPENED names.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* record = std::getenv("PALVERO_E2E_OPENED");
  if (!record) return 2;
  std::FILE* out = std::fopen(record, "a");
  if (!out) return 1;
  for (int i = 1; i < argc; ++i) std::fprintf(out, i > 1 ? " %s" : "%s", argv[i]);
  std::fputc('\n', out);
  return std::fclose(out) == 0 ? 0 : 1;
}
