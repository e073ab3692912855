// The profile cases of ProfileCases.h on the system's own profile functions
// (WritePrivateProfileStringA, GetPrivateProfileStringA), the baseline of the Linux figures under
// Wine: `bench_profile FOLDER` lays its files out in FOLDER (made when missing) and prints one
// line per case.
#include <windows.h>

#include <cstdio>
#include <string>

#include "ProfileCases.h"

namespace {

class SystemTarget : public palvero::bench::ProfileTarget {
 public:
  explicit SystemTarget(std::string folder) : folder_(std::move(folder)) {}

  std::string ProfilePath(const std::string& name) override { return folder_ + "\\" + name; }
  std::string NativePath(const std::string& name) override { return ProfilePath(name); }
  std::string Read(const std::string& path, const std::string& section,
                   const std::string& key) override {
    char buffer[255] = {};
    GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer, path.c_str());
    return buffer;
  }
  bool Write(const std::string& path, const std::string& section, const std::string& key,
             const std::string& value) override {
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
  }
  bool Publish() override {
    const std::string path = ProfilePath("Palvero.ini");
    for (const palvero::bench::KeyValue& kv : palvero::bench::kPublished)
      if (!Write(path, kv.section, kv.key, kv.value)) return false;
    return true;
  }

 private:
  std::string folder_;
};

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
  SystemTarget target(full);
  return palvero::bench::RunProfileCases(target) ? 0 : 1;
}
