// Renaming that never replaces an existing destination, in one step of the kernel
// (renameat2 with RENAME_NOREPLACE), for StdFileSystem on Linux.
#pragma once

#include <filesystem>

namespace palvero {

// Renames from to to. Throws RuntimeError: 58 when to exists, 53 when from is missing, 76 when
// the folder of to is missing, 74 across file systems, 70 when refused, 75 otherwise.
void RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace palvero
