// The registry on Linux: a read-only store in the Windows registry export format, plus the
// Linux sources of the two values the launcher asks for that a Linux machine keeps elsewhere.
//
// The store is the file PALVERO_REGISTRY names, else "registry.reg" in the Windows folder
// (PosixSystemInfo.h). It is a file as regedit exports it: "REGEDIT4" (Windows-1252 text) or
// "Windows Registry Editor Version 5.00" (UTF-16LE with its byte-order mark, or UTF-8), key
// lines "[HKEY_LOCAL_MACHINE\SOFTWARE\...]", value lines "name"="text" (with \\ and \"),
// @= for the default value, dword:0000002a, hex:.. (REG_BINARY), hex(N):.. (type N), lines
// continued by a final "\", "[-key]" and "name"=- removing what earlier lines added, and ";"
// comments. A key exists when the store names it or a key below it. Key and value names match
// regardless of letter case. The file is read again at every open, so an edit shows at the
// next open; an open key keeps what it held when it was opened. The store is never written.
//
// Rights are those Windows gives a standard user: a user who is not root (effective user id 0)
// may open the machine's keys (HKEY_LOCAL_MACHINE, HKEY_CURRENT_CONFIG, and HKEY_USERS apart
// from the user's own keys "S-1-22-1-<uid>" and "S-1-22-1-<uid>_Classes") for reading only: an
// open that asks for any right of kKeyWriteRights answers 5 (access denied), as on Windows
// after the key was found, so a missing key still answers 2. Root, and every other root key,
// open with any access.
//
// Answers are those of RegQueryValueExA: the type, and for texts (REG_SZ, REG_EXPAND_SZ,
// REG_MULTI_SZ) one byte per character of the ANSI code page, terminating zero included.
//
// Where the store has no value, the Linux source answers:
// - HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings, ProxyServer
//   (REG_SZ): the proxy environment variables, as a Windows per-protocol list
//   "http=host:port;https=host:port;ftp=host:port;socks=host:port" from http_proxy,
//   https_proxy, ftp_proxy and a socks all_proxy (lower-case names first, then upper-case);
//   user names and passwords in them are left out, and an address without a port gets its
//   scheme's (https 443, socks 1080, http or none 80). No variable: no value. The key itself
//   always exists, as on Windows.
// - HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft\Java Runtime Environment, CurrentVersion (REG_SZ):
//   the release file of the Java runtime that "java" on PATH resolves to: "1.8" for a
//   JAVA_VERSION of 1.8.0_402, "17" for 17.0.15. No runtime: neither the value nor the key.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace palvero::posix {

struct RegistryValueData {
  uint32_t type = 0;
  std::string data;  // program text for the text types (terminating zeros included), else bytes
};

// Key paths ("HKEY_LOCAL_MACHINE\SOFTWARE\X", root in full, lower case) to their values (names
// in lower case) as a store file gives them. Lines it cannot read are passed over.
using RegistryKeys = std::map<std::string, std::map<std::string, RegistryValueData>>;
RegistryKeys ParseRegistryExport(const std::string& fileBytes);

// What the two Linux sources give, or nothing.
struct RegistrySources {
  std::function<std::optional<std::string>()> proxyServer;
  std::function<std::optional<std::string>()> javaCurrentVersion;
};

// The sources from this machine: the environment and the runtime of "java" on PATH.
RegistrySources MachineRegistrySources();

// ProxyServer from the variables that lookup gives (nullptr for unset ones).
std::optional<std::string> ProxyServerFromVariables(
    const std::function<const char*(const char*)>& lookup);
// CurrentVersion from the text of a Java runtime's release file.
std::optional<std::string> CurrentVersionFromRelease(const std::string& release);

// Who opens the keys.
struct RegistryUser {
  bool root = false;        // may change every key, as an elevated administrator
  std::string ownKey;       // the user's own key below HKEY_USERS, "S-1-22-1-<uid>"
};

// This process's user, by its effective user id.
RegistryUser ProcessRegistryUser();

class RegFileRegistry : public Registry {
 public:
  RegFileRegistry(std::string storeFile, RegistrySources sources,
                  RegistryUser user = ProcessRegistryUser());

  int32_t OpenKeyEx(RegKey root, const std::string& subKey, uint32_t samDesired,
                    RegKey& key) override;
  int32_t QueryValueEx(RegKey key, const std::string& valueName, uint32_t& type, std::string* data,
                       uint32_t& byteCount) override;
  int32_t CloseKey(RegKey key) override;

 private:
  std::string storeFile_;
  RegistrySources sources_;
  RegistryUser user_;
  std::map<RegKey, std::string> openPaths_;
  std::map<RegKey, std::map<std::string, RegistryValueData>> openValues_;
  RegKey nextHandle_ = 0x100;
};

}  // namespace palvero::posix
