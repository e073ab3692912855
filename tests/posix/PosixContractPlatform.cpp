// The Linux backend of the contract cases: the real Linux platform on a temporary folder,
// with its own Windows folder and registry store file there.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <tuple>

#include "TempDir.h"
#include "XServer.h"
#include "contract/ContractPlatform.h"
#include "platform/posix/PosixPlatform.h"

namespace palvero::contract {
namespace {

namespace fs = std::filesystem;

const char* RootName(RegKey root) {
  switch (root) {
    case kHkeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    default:
      return "HKEY_USERS";
  }
}

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string HexList(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    auto b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// UTF-16LE bytes of a UTF-8 text (the code points the program uses fit 16 bits).
std::string Utf16(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = c;
    int extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra) cp = c & (extra == 2 ? 0x0F : 0x1F);
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>((cp >> 8) & 0xFF);
  }
  return out;
}

class PosixContractPlatform : public ContractPlatform {
 public:
  PosixContractPlatform() {
    posix::PosixOptions options;
    options.programFolder = posix::RunningProgramFolder();
    options.windowsFolder = temp_.path() / "windows";
    options.registryFile = (temp_.path() / "registry.reg").string();
    platform_ = std::make_unique<posix::PosixPlatform>(std::move(options));
  }

  Platform& platform() override { return platform_->platform(); }

  std::string TempFolder() override {
    fs::path folder = temp_.path() / ("contract-" + std::to_string(++folders_));
    fs::create_directories(folder);
    return paths_.FromNative(folder);
  }

  std::string ToHelperPath(const std::string& programPath) override {
    return paths_.ToNative(programPath).string();
  }

  std::string HelperCommandLine(int ms) override {
    fs::path helper = posix::RunningProgramFolder() / kHelperName;
    return "\"" + helper.string() + "\" " + std::to_string(ms);
  }

  bool SetReadOnly(const std::string& programPath) override {
    ::chmod(paths_.ToNative(programPath).c_str(), 0444);
    return ::geteuid() != 0;  // root writes whatever the permission bits say
  }

  void SetRegistryValue(RegKey root, const std::string& subKey, const std::string& name,
                        uint32_t type, const std::string& data) override {
    values_[{std::string(RootName(root)) + "\\" + subKey, name}] = {type, data};
    std::ofstream out(temp_.path() / "registry.reg", std::ios::binary | std::ios::trunc);
    out << "Windows Registry Editor Version 5.00\r\n";
    std::string key;
    for (const auto& [where, value] : values_) {
      if (where.first != key) {
        key = where.first;
        out << "\r\n[" << key << "]\r\n";
      }
      out << Quoted(where.second) << "=";
      if (value.first == kRegSz) {
        out << Quoted(value.second);
      } else if (value.first == kRegExpandSz) {
        out << "hex(2):" << HexList(Utf16(value.second + '\0'));
      } else {
        out << "hex(" << std::hex << value.first << std::dec << "):" << HexList(value.second);
      }
      out << "\r\n";
    }
  }

  bool PrepareDesktop() override { return posix::testing::EnsureDisplay(); }

 private:
  palvero::testing::TempDir temp_;
  PathMap paths_;
  std::unique_ptr<posix::PosixPlatform> platform_;
  int folders_ = 0;
  std::map<std::pair<std::string, std::string>, std::pair<uint32_t, std::string>> values_;
};

}  // namespace

std::unique_ptr<ContractPlatform> MakeContractPlatform() {
  return std::make_unique<PosixContractPlatform>();
}

}  // namespace palvero::contract
