// The publish and the INI engine on Linux, through the launcher's own code: the settings access
// and PublishEnvironment on the Linux layer's profile file. `bench_profile FOLDER` lays its files
// out in FOLDER and prints one line per case, "<case> <milliseconds>":
//   publish-real   the 25-key publish into Palvero.ini as an earlier start left it
//   publish-1000   the same into a Palvero.ini of about 1,000 lines
//   read-N, write-N  one read and one write of the last key of a file of N lines
// ProfileBenchWin32.cpp times the same cases on the system's profile functions.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ProfileCases.h"
#include "platform/posix/PosixPlatform.h"
#include "settings/gestionIni.h"
#include "settings/modGestionarVarEntorno.h"

namespace {

using palvero::bench::KeyValue;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The record whose publish writes the texts of kPublished.
palvero::EnvironmentRecord TypicalRecord() {
  palvero::EnvironmentRecord r;
  r.JavaRunMark = "1";
  r.MySqlDir = "c:\\mysql";
  r.MySqlServiceFound = 1;
  r.MySqlBinFound = 1;
  r.OsName = "winnt";
  r.WindowsDir = "C:\\WINDOWS";
  r.SystemDir = "C:\\WINDOWS\\system32";
  r.TotalPhysKB = 262144;
  r.AvailPhysKB = 131072;
  r.TotalVirtualKB = 2097024;
  r.AvailVirtualKB = 2000000;
  r.Resolution = "1024X768";
  r.ColorCount = "65536";
  r.NetHttpPort = r.NetHttpDir = r.NetShockPort = r.NetShockDir = "0";
  r.DiskSerial = 1234;
  return r;
}

bool Publish(palvero::Platform& platform, const std::filesystem::path& folder, int fillerLines,
             const char* name) {
  WriteFile(folder / palvero::kSettingsFileName, palvero::bench::SettingsFileText(fillerLines));
  palvero::gestionIni ini(platform);
  palvero::EnvironmentRecord record = TypicalRecord();
  palvero::modGestionarVarEntorno publish(platform, ini, record);
  int32_t outValue = 0;
  const Clock::time_point start = Clock::now();
  const int32_t result = publish.PublishEnvironment(outValue);
  const double ms = Ms(start);
  // Both benchmarks must have done the same work: the 25 texts are in the file.
  for (const KeyValue& kv : palvero::bench::kPublished) {
    std::string value;
    ini.SettingsAccess(kv.section, kv.key, value, palvero::kTrue);
    if (result != 0 || palvero::text::Trim(value) != palvero::text::Trim(kv.value)) {
      std::fprintf(stderr, "%s: [%s] %s is \"%s\" (result %d)\n", name, kv.section, kv.key,
                   value.c_str(), result);
      return false;
    }
  }
  std::printf("%s %.4f\n", name, ms);
  return true;
}

bool ReadAndWrite(palvero::Platform& platform, const std::string& folder, int lines) {
  const std::string file = "ini-" + std::to_string(lines) + ".ini";
  WriteFile(std::filesystem::path(folder) / file, palvero::bench::IniFileText(lines));
  palvero::gestionIni ini(platform);
  const std::string path = ini.SettingsFilePath();
  const std::string programPath = path.substr(0, path.size() - std::strlen(palvero::kSettingsFileName)) + file;
  const std::string section = palvero::bench::LastSection(lines);
  Clock::time_point start = Clock::now();
  const std::string value =
      platform.profile.GetString(section, palvero::bench::kLastKey, "", 255, programPath);
  const double readMs = Ms(start);
  start = Clock::now();
  const int32_t written =
      platform.profile.WriteString(section, palvero::bench::kLastKey, "changed", programPath);
  const double writeMs = Ms(start);
  if (value.empty() || written != 1 ||
      platform.profile.GetString(section, palvero::bench::kLastKey, "", 255, programPath) !=
          "changed") {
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
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(folder);
  palvero::posix::PosixOptions options = palvero::posix::PosixOptions::FromEnvironment();
  options.programFolder = folder;
  palvero::posix::PosixPlatform posix(std::move(options));
  palvero::Platform& platform = posix.platform();

  bool ok = Publish(platform, folder, 0, "publish-real") &&
            Publish(platform, folder, palvero::bench::kSettingsFillerLines, "publish-1000");
  for (int lines : palvero::bench::kIniSizes) ok = ok && ReadAndWrite(platform, folder, lines);
  return ok ? 0 : 1;
}
