#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include "platform/Failure.h"
#include "platform/PathMap.h"
#include "platform/win32/AnsiText.h"

namespace palvero::win32 {
namespace {

// The attribute bits the program knows (read-only, hidden, system, directory, archive).
constexpr DWORD kKnownAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                   FILE_ATTRIBUTE_ARCHIVE;

int32_t FailureOf(DWORD error) {
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return kErrFileAlreadyExists;
    case ERROR_FILE_NOT_FOUND:
      return kErrFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return kErrPathNotFound;
    case ERROR_NOT_SAME_DEVICE:
      return kErrRenameOtherDrive;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return kErrPermissionDenied;
    default:
      return kErrPathFileAccess;
  }
}

std::wstring Wide(const std::string& path) { return Widen(path); }

// The short form of a path, or the path itself when the volume keeps no short names.
std::string ShortPath(const std::string& path) {
  const std::string ansi = ToAcp(path);
  const DWORD needed = GetShortPathNameA(ansi.c_str(), nullptr, 0);
  if (needed == 0) return path;
  std::string buffer(needed, '\0');
  const DWORD n = GetShortPathNameA(ansi.c_str(), buffer.data(), needed);
  if (n == 0 || n >= needed) return path;
  buffer.resize(n);
  return FromAcp(buffer);
}

}  // namespace

Win32FileSystem::Win32FileSystem() : StdFileSystem(PathMap::Identity(), &MoveNoReplace) {}

void Win32FileSystem::MoveNoReplace(const std::filesystem::path& from,
                                    const std::filesystem::path& to) {
  if (!MoveFileExW(from.c_str(), to.c_str(), 0))
    throw RuntimeError(FailureOf(GetLastError()), "cannot rename");
}

FileDetails Win32FileSystem::GetFile(const std::string& path) {
  FileDetails details = StdFileSystem::GetFile(path);
  details.attributes = GetAttributes(path);
  details.shortPath = ShortPath(details.path.empty() ? path : details.path);
  const size_t slash = details.shortPath.find_last_of('\\');
  details.shortName =
      slash == std::string::npos ? details.shortPath : details.shortPath.substr(slash + 1);
  return details;
}

uint32_t Win32FileSystem::GetAttributes(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    throw RuntimeError(FailureOf(GetLastError()), "no attributes for " + path);
  return attributes & kKnownAttributes;
}

}  // namespace palvero::win32
