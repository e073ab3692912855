/*
 * Reads and writes single INI values through kernel32, converting the program's texts to UTF-16 on
 * the way in and back on the way out.
 */
#include "platform/win32/Win32ProfileFile.h"

#include <windows.h>

#include <vector>

#include "platform/win32/AnsiText.h"

namespace palvero::win32 {

std::string Win32ProfileFile::GetString(const std::string& section, const std::string& key,
                                        const std::string& def, int capacity,
                                        const std::string& path) {
  const std::wstring s = Widen(section), k = Widen(key), d = Widen(def), p = Widen(path);
  if (capacity <= 0) return {};
  // Windows is told capacity, which counts the terminating zero: a capacity of 255 returns at most
  // 254 UTF-16 units.
  std::vector<wchar_t> buffer(static_cast<size_t>(capacity) + 1, L'\0');
  const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                           static_cast<DWORD>(capacity), p.c_str());
  return Narrow(std::wstring_view(buffer.data(), n));
}

int32_t Win32ProfileFile::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path) {
  // No pointer passed is null, so an empty value is written as an empty one; a null would delete
  // the key.
  const std::wstring s = Widen(AsAcpHoldsIt(section)), k = Widen(AsAcpHoldsIt(key)),
                     v = Widen(AsAcpHoldsIt(value)), p = Widen(path);
  return WritePrivateProfileStringW(s.c_str(), k.c_str(), v.c_str(), p.c_str()) ? 1 : 0;
}

}  // namespace palvero::win32
