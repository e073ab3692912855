// The INI profile functions of kernel32 (GetPrivateProfileStringA, WritePrivateProfileStringA),
// with every text converted to and from the ANSI code page.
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
