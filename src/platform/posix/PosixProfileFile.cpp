#include "platform/posix/PosixProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace palvero::posix {
namespace {

namespace fs = std::filesystem;

// Times closer than this to the moment of reading cannot tell a later change of the file.
constexpr time_t kRacySeconds = 2;
// Attempts at locking a file that writers keep replacing while this one waits for it.
constexpr int kLockAttempts = 1000;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// A whole-file lock of the open file description: it conflicts with the POSIX record locks of
// other processes (Java's FileChannel.lock) and with other descriptions' locks in this one.
// False when the file system has no locks; the caller goes on without.
bool LockWhole(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
  while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool ReadAll(int fd, off_t sizeHint, std::string& out) {
  out.clear();
  out.reserve(sizeHint > 0 ? static_cast<size_t>(sizeHint) : 0);
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A rename is durable once the folder that holds the name is.
void SyncFolder(const fs::path& folder) {
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) Sync(dir.get());
}

bool IdentityOf(int fd, struct stat& st) { return ::fstat(fd, &st) == 0; }

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

PosixProfileFile::Identity PosixProfileFile::Identity::Of(const struct stat& st) {
  return Identity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool PosixProfileFile::Identity::operator==(const Identity& o) const {
  return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
         mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
         ctime.tv_nsec == o.ctime.tv_nsec;
}

PosixProfileFile::PosixProfileFile(PathMap paths) : paths_(std::move(paths)) {}

PosixProfileFile::~PosixProfileFile() { Unlock(); }

bool PosixProfileFile::Refresh(const fs::path& file, int fd, const Identity& identity) {
  if (!cache_.file.empty() && cache_.file == file && cache_.identity == identity && !cache_.racy)
    return true;
  cache_ = Cache{};  // the old content goes before the new one is read
  std::string bytes;
  if (!ReadAll(fd, identity.size, bytes)) return false;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  timespec settled = now;
  settled.tv_sec -= kRacySeconds;
  cache_.file = file;
  cache_.identity = identity;
  cache_.racy = !Later(settled, identity.ctime) || !Later(settled, identity.mtime);
  cache_.doc = ini::Document::Parse(std::move(bytes));
  ++parses_;
  return true;
}

std::string PosixProfileFile::GetString(const std::string& section, const std::string& key,
                                        const std::string& def, int capacity,
                                        const std::string& path) {
  if (locked_ && locked_->path == path) return ini::Lookup(locked_->doc, section, key, def, capacity);
  const fs::path file = paths_.ToNative(path);
  // A file that cannot be opened or read, or is no file, reads as missing.
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || !IdentityOf(fd.get(), st) || !S_ISREG(st.st_mode))
    return ini::Lookup(ini::Document(), section, key, def, capacity);
  // The file this process has locked for its writes, whatever name the path gives it: its lock
  // would make the shared one wait for ever.
  if (locked_ && st.st_dev == locked_->identity.dev && st.st_ino == locked_->identity.ino)
    return ini::Lookup(locked_->doc, section, key, def, capacity);
  // The shared lock waits for a writer that writes in place; the times are taken under it.
  LockWhole(fd.get(), F_RDLCK);
  if (!IdentityOf(fd.get(), st) ||
      !Refresh(file, fd.get(), Identity::Of(st)))
    return ini::Lookup(ini::Document(), section, key, def, capacity);
  return ini::Lookup(cache_.doc, section, key, def, capacity);
}

bool PosixProfileFile::Lock(const std::string& path) {
  fs::path file = paths_.ToNative(path);
  std::error_code ec;
  // Through a symbolic link the file it names is written; the link stays.
  if (fs::is_symlink(file, ec)) {
    file = fs::canonical(file, ec);
    if (ec) return false;
  }
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    bool created = false;
    Fd fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    if (fd.get() < 0) {
      // Missing folder, a file in place of the folder, a folder in place of the file, no
      // right to write the file: refused.
      if (errno != ENOENT) return false;
      fd.reset(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd.get() < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      created = true;
    }
    struct stat st {};
    if (!IdentityOf(fd.get(), st) || !S_ISREG(st.st_mode)) return false;
    // The read-only attribute: a file that nobody may write is refused to root as well.
    if (!created && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    LockWhole(fd.get(), F_WRLCK);
    // Another writer may have replaced the file while this one waited: then the lock is on a
    // file that is no longer there, and the current one is taken instead.
    struct stat now {};
    if (::stat(file.c_str(), &now) != 0 || !IdentityOf(fd.get(), st) || now.st_dev != st.st_dev ||
        now.st_ino != st.st_ino)
      continue;
    Identity identity = Identity::Of(st);
    if (!Refresh(file, fd.get(), identity)) return false;
    locked_.emplace();
    locked_->path = path;
    locked_->file = file;
    locked_->fd = fd.release();
    locked_->identity = identity;
    locked_->uid = st.st_uid;
    locked_->gid = st.st_gid;
    locked_->mode = st.st_mode & 07777;
    locked_->links = st.st_nlink;
    locked_->created = created;
    locked_->doc = std::move(cache_.doc);
    cache_ = Cache{};
    ClearTemporaries();
    return true;
  }
  return false;
}

void PosixProfileFile::ClearTemporaries() const {
  std::error_code ec;
  for (fs::directory_iterator it(locked_->file.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (ini::IsTemporaryOf(locked_->file, it->path().filename().string())) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

PosixProfileFile::Outcome PosixProfileFile::Replace(const std::string& bytes, Identity& written) {
  const Locked& l = *locked_;
  // A file with other names keeps them only when written in place.
  if (l.links > 1) return Outcome::NotHere;
  fs::path temp = ini::TemporaryBeside(l.file);
  if (temp.empty()) return Outcome::NotHere;
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return errno == ENOSPC || errno == EDQUOT ? Outcome::Failed : Outcome::NotHere;
  auto discard = [&](Outcome outcome) {
    ::unlink(temp.c_str());
    return outcome;
  };
  if (!WriteAll(fd.get(), bytes)) return discard(Outcome::Failed);
  // Owner and group first: changing them clears the set-id bits, which the mode then restores.
  struct stat st {};
  if (!IdentityOf(fd.get(), st)) return discard(Outcome::Failed);
  if ((st.st_uid != l.uid || st.st_gid != l.gid) && ::fchown(fd.get(), l.uid, l.gid) != 0)
    return discard(Outcome::NotHere);
  if (::fchmod(fd.get(), l.mode) != 0) return discard(Outcome::NotHere);
  if (!Sync(fd.get())) return discard(Outcome::Failed);
  if (::rename(temp.c_str(), l.file.c_str()) != 0) {
    // A sticky folder lets only the file's owner replace it.
    bool refused = errno == EACCES || errno == EPERM;
    return discard(refused ? Outcome::NotHere : Outcome::Failed);
  }
  SyncFolder(l.file.parent_path());
  if (IdentityOf(fd.get(), st))
    written = Identity::Of(st);
  return Outcome::Done;
}

bool PosixProfileFile::WriteInPlace(const std::string& bytes, Identity& written) {
  const int fd = locked_->fd;
  const off_t size = static_cast<off_t>(bytes.size());
  // The room is taken before the first byte changes, so that a full disk leaves the file as it
  // was; a file system that cannot reserve room goes on without.
  if (size > locked_->identity.size) {
    int reserved = ::posix_fallocate(fd, 0, size);
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return false;
  }
  if (!WriteAll(fd, bytes) || ::ftruncate(fd, size) != 0 || !Sync(fd)) return false;
  struct stat st {};
  if (IdentityOf(fd, st)) written = Identity::Of(st);
  return true;
}

bool PosixProfileFile::Commit() {
  if (!locked_) return true;
  bool ok = true;
  if (locked_->changed) {
    std::string bytes = locked_->doc.Bytes();
    Identity written;
    Outcome outcome = Replace(bytes, written);
    if (outcome == Outcome::NotHere) outcome = WriteInPlace(bytes, written) ? Outcome::Done
                                                                            : Outcome::Failed;
    ok = outcome == Outcome::Done;
    if (ok) {
      // What was written is known; it is read again only if its times cannot tell a change.
      cache_.file = locked_->file;
      cache_.identity = written;
      cache_.racy = true;
      cache_.doc = std::move(locked_->doc);
    } else if (locked_->created) {
      ::unlink(locked_->file.c_str());
    }
  }
  Unlock();
  return ok;
}

void PosixProfileFile::Unlock() {
  if (!locked_) return;
  ::close(locked_->fd);  // lets the lock go
  locked_.reset();
}

int32_t PosixProfileFile::WriteString(const std::string& section, const std::string& key,
                                      const std::string& value, const std::string& path) {
  // Names and values the file cannot hold are refused before the file is touched.
  if (ini::Document probe; !probe.Set(section, key, value)) return 0;
  if (locked_ && locked_->path != path && !Commit()) return 0;
  if (!locked_ && !Lock(path)) return 0;
  locked_->doc.Set(section, key, value);
  locked_->changed = true;
  if (group_) return 1;
  return Commit() ? 1 : 0;
}

void PosixProfileFile::BeginWrites() { group_ = true; }

int32_t PosixProfileFile::EndWrites() {
  if (!group_) return 1;
  group_ = false;
  return Commit() ? 1 : 0;
}

}  // namespace palvero::posix
