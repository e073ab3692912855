// The cases of ProfileBench.cpp on the system's own profile functions
// (WritePrivateProfileStringA, GetPrivateProfileStringA), for the Linux figures' baseline under
// Wine: `bench_profile FOLDER` lays its files out in FOLDER (a Windows path) and prints one line
// per case, "<case> <milliseconds>".
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ProfileCases.h"

namespace {

using palvero::bench::KeyValue;

double Ms(LARGE_INTEGER from) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return (now.QuadPart - from.QuadPart) * 1000.0 / frequency.QuadPart;
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && ok;
}

std::string Read(const std::string& path, const char* section, const char* key) {
  char buffer[255] = {};
  GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, path.c_str());
  return buffer;
}

std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

bool Publish(const std::string& folder, int fillerLines, const char* name) {
  const std::string path = folder + "\\Palvero.ini";
  if (!WriteFile(path, palvero::bench::SettingsFileText(fillerLines))) return false;
  const LARGE_INTEGER start = Now();
  for (const KeyValue& kv : palvero::bench::kPublished)
    if (!WritePrivateProfileStringA(kv.section, kv.key, kv.value, path.c_str())) return false;
  const double ms = Ms(start);
  for (const KeyValue& kv : palvero::bench::kPublished) {
    if (Trim(Read(path, kv.section, kv.key)) != Trim(kv.value)) {
      std::fprintf(stderr, "%s: [%s] %s was not written\n", name, kv.section, kv.key);
      return false;
    }
  }
  std::printf("%s %.4f\n", name, ms);
  return true;
}

bool ReadAndWrite(const std::string& folder, int lines) {
  const std::string path = folder + "\\ini-" + std::to_string(lines) + ".ini";
  if (!WriteFile(path, palvero::bench::IniFileText(lines))) return false;
  const std::string section = palvero::bench::LastSection(lines);
  LARGE_INTEGER start = Now();
  const std::string value = Read(path, section.c_str(), palvero::bench::kLastKey);
  const double readMs = Ms(start);
  start = Now();
  const BOOL written =
      WritePrivateProfileStringA(section.c_str(), palvero::bench::kLastKey, "changed", path.c_str());
  const double writeMs = Ms(start);
  if (value.empty() || !written ||
      Read(path, section.c_str(), palvero::bench::kLastKey) != "changed") {
    std::fprintf(stderr, "read-%d: the last key was not read or written\n", lines);
    return false;
  }
  std::printf("read-%d %.4f\nwrite-%d %.4f\n", lines, readMs, lines, writeMs);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_profile FOLDER\n");
    return 2;
  }
  // A full path: the profile functions look for a file named without one in the Windows folder.
  CreateDirectoryA(argv[1], nullptr);
  char full[MAX_PATH];
  if (!GetFullPathNameA(argv[1], MAX_PATH, full, nullptr)) return 1;
  const std::string folder = full;
  bool ok = Publish(folder, 0, "publish-real") &&
            Publish(folder, palvero::bench::kSettingsFillerLines, "publish-1000");
  for (int lines : palvero::bench::kIniSizes) ok = ok && ReadAndWrite(folder, lines);
  return ok ? 0 : 1;
}
