// The INI profile functions on Linux: the portable INI engine (IniFile.h) on the native path
// that the drive map gives for the program's path. The file holds UTF-8 text, which is what the
// Java side reads and writes as well (or UTF-16LE when the file begins with that byte-order
// mark).
//
// The file is shared with the Java side and, in shared installations, between users; a write
// behaves as WritePrivateProfileStringA does on Windows:
// - it is allowed exactly when the user may write the file (or create it in its folder); a file
//   without any write bit is refused even to root, as Windows refuses a read-only file;
// - the file keeps its owner, group and mode whoever writes it: the new content replaces the
//   file by a rename where the folder allows it and the replacement can take the owner, group
//   and mode, and is written into the file in place otherwise;
// - writers take a whole-file lock (an open file description lock, which conflicts with the
//   POSIX record locks that Java's FileChannel.lock takes), so no writer's update is lost;
//   readers take the shared lock; a writer that holds the lock removes the temporary files a
//   killed writer left behind;
// - a write is whole on disk (fsync of the file and its folder) before it returns, and a
//   reader never sees part of one.
// The parsed file is kept between calls and read again only when the file changed (another
// inode, size, or time).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>

#include "platform/IniFile.h"
#include "platform/PathMap.h"
#include "platform/ProfileFile.h"

namespace palvero::posix {

class PosixProfileFile : public ProfileFile {
 public:
  explicit PosixProfileFile(PathMap paths);
  ~PosixProfileFile() override;
  PosixProfileFile(const PosixProfileFile&) = delete;
  PosixProfileFile& operator=(const PosixProfileFile&) = delete;

  std::string GetString(const std::string& section, const std::string& key, const std::string& def,
                        int capacity, const std::string& path) override;
  // 1 when the file holds the value, 0 when the write was refused.
  int32_t WriteString(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& path) override;
  // Inside a group the file stays locked from its first write to EndWrites, which writes the
  // file once and flushes it once.
  void BeginWrites() override;
  int32_t EndWrites() override;

  // How many times a file was read and parsed, for the tests and the measuring program.
  uint64_t ParseCount() const { return parses_; }

 private:
  // What tells that a file changed: its inode and its size and times.
  struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    static Identity Of(const struct stat& st);
    bool operator==(const Identity& o) const;
  };
  // The last file parsed.
  struct Cache {
    std::filesystem::path file;  // empty when nothing is kept
    Identity identity;
    // The file had changed too shortly before it was read for its times to tell a later change
    // (file times move in clock ticks); such a file is read again at the next call. This also
    // covers an inode number given to a new file: the new file's times are later than the
    // read.
    bool racy = true;
    ini::Document doc;
  };
  // The locked file of a write or of a group of writes.
  struct Locked {
    // Declared here so that clang sees it when it instantiates the optional below, before
    // this class is complete (an implicit one with member initializers comes too late).
    Locked() {}  // NOLINT(modernize-use-equals-default)
    std::string path;  // the program's path
    std::filesystem::path file;
    int fd = -1;
    Identity identity;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    nlink_t links = 1;
    ini::Document doc;
    bool created = false;  // the write made the file
    bool changed = false;
  };
  enum class Outcome { Done, Failed, NotHere };

  // Opens, locks and loads the file for writing; false when the write is refused.
  bool Lock(const std::string& path);
  // Writes the locked file when it changed and lets it go. False when the write failed.
  bool Commit();
  void Unlock();
  // Replaces the file by a rename; NotHere when the folder or the file's owner, group or mode
  // do not allow it.
  Outcome Replace(const std::string& bytes, Identity& written);
  bool WriteInPlace(const std::string& bytes, Identity& written);
  void ClearTemporaries() const;
  // Makes the cache hold the content of the open file fd; reads it only when it changed. False
  // when it could not be read.
  bool Refresh(const std::filesystem::path& file, int fd, const Identity& identity);

  PathMap paths_;
  Cache cache_;
  std::optional<Locked> locked_;
  bool group_ = false;  // a group of writes is open
  uint64_t parses_ = 0;
};

}  // namespace palvero::posix
