// The INI profile functions of kernel32 (GetPrivateProfileStringW, WritePrivateProfileStringW).
// The file's path reaches Windows whole, whatever its characters. The file itself stays in the
// ANSI code page: Windows writes an existing file without a byte-order mark, and a new one, in
// that code page. A written text is first reduced to what the code page holds (a character it
// lacks becomes "?", never a look-alike), so the file holds exactly what the program wrote.
#pragma once

#include "platform/ProfileFile.h"

namespace palvero::win32 {

class Win32ProfileFile final : public ProfileFile {
 public:
  std::string GetString(const std::string& section, const std::string& key, const std::string& def,
                        int capacity, const std::string& path) override;
  int32_t WriteString(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& path) override;
};

}  // namespace palvero::win32
