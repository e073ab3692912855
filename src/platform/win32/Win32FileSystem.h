// The file system on Win32: the standard-library file system with the program's paths taken as
// they are (PathMap::Identity), renames through MoveFileExW that never replace a destination, and
// what Windows itself knows about a file (its attribute bits, its 8.3 names).
#pragma once

#include <filesystem>

#include "platform/StdFileSystem.h"

namespace palvero::win32 {

class Win32FileSystem final : public StdFileSystem {
 public:
  Win32FileSystem();

  // MoveFileExW without MOVEFILE_REPLACE_EXISTING. Throws RuntimeError: 58 when to exists, 53
  // when from does not, 76 for a missing folder, 74 across volumes, 70 when refused.
  static void MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

  FileDetails GetFile(const std::string& path) override;
  uint32_t GetAttributes(const std::string& path) override;
};

}  // namespace palvero::win32
