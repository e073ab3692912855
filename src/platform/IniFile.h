// The INI engine of platform layers that have no profile functions of their own. It behaves as
// GetPrivateProfileStringA and WritePrivateProfileStringA do for the keys the launcher uses:
// section and key names match regardless of letter case, a missing file, section or key gives
// the default, and a write creates what is missing and replaces a value in place, leaving every
// other line of the file as it was.
//
// A write never leaves a half-written file for a concurrent reader (the Java side polls the same
// file): it writes a temporary file in the same folder and renames it over the original, keeping
// the original's permissions.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace palvero::ini {

// The key's value, or def, cut to capacity - 1 characters.
std::string GetString(const std::filesystem::path& file, const std::string& section,
                      const std::string& key, const std::string& def, int capacity);

// Makes the content of a written and closed file durable (fsync on POSIX); false when it could
// not. Standard C++ has no such call, so the platform layer that uses the engine supplies it.
using SyncFile = std::function<bool(const std::filesystem::path&)>;

// True when the file holds the new value; false when the write was refused (read-only file or
// folder, missing folder, full disk) or when a name or value would not stay on its own line.
// sync, when given, is called on the finished temporary file before it replaces the original.
bool WriteString(const std::filesystem::path& file, const std::string& section,
                 const std::string& key, const std::string& value, const SyncFile& sync = {});

}  // namespace palvero::ini
