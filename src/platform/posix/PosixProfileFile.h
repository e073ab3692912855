// The INI profile functions on Linux: the portable INI engine (IniFile.h) on the native path
// that the drive map gives for the program's path. The file holds UTF-8 text, which is what the
// Java side reads and writes as well. A finished write is made durable with fsync before it
// replaces the file.
#pragma once

#include "platform/PathMap.h"
#include "platform/ProfileFile.h"

namespace palvero::posix {

class PosixProfileFile : public ProfileFile {
 public:
  explicit PosixProfileFile(PathMap paths);

  std::string GetString(const std::string& section, const std::string& key, const std::string& def,
                        int capacity, const std::string& path) override;
  // 1 when the file holds the value, 0 when the write was refused.
  int32_t WriteString(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& path) override;

 private:
  PathMap paths_;
};

}  // namespace palvero::posix
