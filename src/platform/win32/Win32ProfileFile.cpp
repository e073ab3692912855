#include "platform/win32/Win32ProfileFile.h"

#include <windows.h>

#include <vector>

#include "platform/win32/AnsiText.h"

namespace palvero::win32 {

std::string Win32ProfileFile::GetString(const std::string& section, const std::string& key,
                                        const std::string& def, int capacity,
                                        const std::string& path) {
  const std::string s = ToAcp(section), k = ToAcp(key), d = ToAcp(def), p = ToAcp(path);
  if (capacity <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\0');
  const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                           static_cast<DWORD>(capacity), p.c_str());
  return FromAcp(std::string_view(buffer.data(), n));
}

int32_t Win32ProfileFile::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path) {
  const std::string s = ToAcp(section), k = ToAcp(key), v = ToAcp(value), p = ToAcp(path);
  return WritePrivateProfileStringA(s.c_str(), k.c_str(), v.c_str(), p.c_str()) ? 1 : 0;
}

}  // namespace palvero::win32
