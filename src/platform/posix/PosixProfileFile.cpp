#include "platform/posix/PosixProfileFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/IniFile.h"

namespace palvero::posix {
namespace {

bool SyncFile(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

}  // namespace

PosixProfileFile::PosixProfileFile(PathMap paths) : paths_(std::move(paths)) {}

std::string PosixProfileFile::GetString(const std::string& section, const std::string& key,
                                        const std::string& def, int capacity,
                                        const std::string& path) {
  return ini::GetString(paths_.ToNative(path), section, key, def, capacity);
}

int32_t PosixProfileFile::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path) {
  return ini::WriteString(paths_.ToNative(path), section, key, value, SyncFile) ? 1 : 0;
}

}  // namespace palvero::posix
