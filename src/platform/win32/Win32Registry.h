// The registry on Win32: RegOpenKeyExW, RegQueryValueExW and RegCloseKey. The access mask is
// the caller's. Key paths, value names and texts cross in UTF-16, so no code page takes part:
// a text is read whole, and its count is in characters (its terminating zero included), one
// for each UTF-16 unit the registry holds.
//
// Both registry views: a mask that names no view (KEY_WOW64_32KEY, KEY_WOW64_64KEY) opens the
// key in the 32-bit view when it is there, else in the 64-bit view (docs/probes.md).
#pragma once

#include "platform/Registry.h"

namespace palvero::win32 {

class Win32Registry final : public Registry {
 public:
  int32_t OpenKeyEx(RegKey root, const std::string& subKey, uint32_t samDesired,
                    RegKey& key) override;
  int32_t QueryValueEx(RegKey key, const std::string& valueName, uint32_t& type, std::string* data,
                       uint32_t& byteCount) override;
  int32_t CloseKey(RegKey key) override;
};

}  // namespace palvero::win32
