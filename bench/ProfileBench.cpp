// The profile cases of ProfileCases.h on Linux, through the launcher's own code: the settings
// access and PublishEnvironment on the Linux layer's profile file. `bench_profile FOLDER` lays
// its files out in FOLDER (made when missing) and prints one line per case.
#include <cstdio>
#include <filesystem>

#include "ProfileCases.h"
#include "platform/posix/PosixPlatform.h"
#include "settings/gestionIni.h"
#include "settings/modGestionarVarEntorno.h"

namespace {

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

class LinuxTarget : public palvero::bench::ProfileTarget {
 public:
  LinuxTarget(palvero::Platform& platform, std::filesystem::path folder)
      : platform_(platform), ini_(platform), folder_(std::move(folder)) {
    // The settings file's own path gives the program form of the folder.
    const std::string settings = ini_.SettingsFilePath();
    programFolder_ = settings.substr(0, settings.rfind('\\') + 1);
  }

  std::string ProfilePath(const std::string& name) override { return programFolder_ + name; }
  std::string NativePath(const std::string& name) override { return (folder_ / name).string(); }
  std::string Read(const std::string& path, const std::string& section,
                   const std::string& key) override {
    return platform_.profile.GetString(section, key, "", palvero::kProfileReadCapacity, path);
  }
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return platform_.profile.WriteString(section, key, value, path) == 1;
  }
  bool Publish() override {
    palvero::EnvironmentRecord record = TypicalRecord();
    palvero::modGestionarVarEntorno publish(platform_, ini_, record);
    int32_t outValue = 0;
    return publish.PublishEnvironment(outValue) == 0;
  }

 private:
  palvero::Platform& platform_;
  palvero::gestionIni ini_;
  std::filesystem::path folder_;
  std::string programFolder_;
};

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
  LinuxTarget target(posix.platform(), folder);
  return palvero::bench::RunProfileCases(target) ? 0 : 1;
}
