#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/AnsiText.h"

namespace palvero::win32 {
namespace {

// The program names the predefined keys by their 32-bit values (0x80000002); on 64-bit Windows
// the handles are those values sign-extended.
HKEY ToHandle(RegKey key) {
  if (key >= 0x80000000u && key <= 0x800000FFu)
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(key)));
  return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(key));
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

}  // namespace

int32_t Win32Registry::OpenKeyEx(RegKey root, const std::string& subKey, uint32_t samDesired,
                                 RegKey& key) {
  key = 0;
  HKEY opened = nullptr;
  const std::string path = ToAcp(subKey);
  LONG status;
  if ((samDesired & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)) != 0) {
    status = RegOpenKeyExA(ToHandle(root), path.c_str(), 0, samDesired, &opened);
  } else {
    // The launcher was a 32-bit program and saw the 32-bit view (WOW6432Node), where 32-bit
    // installers register: that view first, then the 64-bit one when the key is not there.
    status = RegOpenKeyExA(ToHandle(root), path.c_str(), 0, samDesired | KEY_WOW64_32KEY, &opened);
    if (status == ERROR_FILE_NOT_FOUND)
      status =
          RegOpenKeyExA(ToHandle(root), path.c_str(), 0, samDesired | KEY_WOW64_64KEY, &opened);
  }
  if (status == ERROR_SUCCESS) key = reinterpret_cast<ULONG_PTR>(opened);
  return status;
}

int32_t Win32Registry::QueryValueEx(RegKey key, const std::string& valueName, uint32_t& type,
                                    std::string* data, uint32_t& byteCount) {
  const std::string name = ToAcp(valueName);
  DWORD t = 0;
  DWORD count = byteCount;
  if (!data) {
    const LONG status = RegQueryValueExA(ToHandle(key), name.c_str(), nullptr, &t, nullptr, &count);
    if (status == ERROR_SUCCESS) {
      type = t;
      byteCount = count;
    }
    return status;
  }
  std::vector<BYTE> buffer(count + 1, 0);
  const LONG status =
      RegQueryValueExA(ToHandle(key), name.c_str(), nullptr, &t, buffer.data(), &count);
  if (status != ERROR_SUCCESS) return status;
  type = t;
  const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), count);
  if (IsText(t)) {
    // One byte of the code page per character, so the count stays a character count.
    *data = FromAcp(bytes);
  } else {
    *data = std::string(bytes);
  }
  byteCount = count;
  return status;
}

int32_t Win32Registry::CloseKey(RegKey key) { return RegCloseKey(ToHandle(key)); }

}  // namespace palvero::win32
