// The Linux profile functions where the settings file is shared: other users, a second writer,
// a killed writer, a full disk, a reader that polls, and the parsed file kept between calls.
// Cases that need root (another user through setpriv, a tmpfs mount) skip with the reason
// where the machine does not allow them.
#include "platform/posix/PosixProfileFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/posix/PosixSystemInfo.h"

namespace palvero::posix {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return Owner{st.st_uid, st.st_gid, st.st_mode & 07777};
}

void SetOwner(const fs::path& path, const Owner& o) {
  ASSERT_EQ(::chown(path.c_str(), o.uid, o.gid), 0);
  ASSERT_EQ(::chmod(path.c_str(), o.mode), 0);
}

fs::path Writer() { return RunningProgramFolder() / "profile_writer"; }

// Runs the writer program, through runner words (setpriv ...) when given; no shell.
pid_t Start(const std::vector<std::string>& runner, const std::vector<std::string>& args) {
  std::vector<std::string> words = runner;
  words.push_back(Writer().string());
  words.insert(words.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunWriter(const std::vector<std::string>& runner, const std::vector<std::string>& args) {
  return Wait(Start(runner, args));
}

std::vector<std::string> AsNobody(bool inUsers) {
  std::vector<std::string> words = {"setpriv", "--reuid=65534", "--regid=65534"};
  words.push_back(inUsers ? "--groups=100" : "--clear-groups");
  words.push_back("--");
  return words;
}

bool CanRunAsAnotherUser() {
  return ::geteuid() == 0 && (fs::exists("/usr/bin/setpriv") || fs::exists("/bin/setpriv"));
}

// A fresh folder on tmpfs where the machine has one, where a flush is cheap: the cases with
// thousands of writes take seconds there. The engine's steps are the same on any file system.
class ShmDir {
 public:
  ShmDir() {
    if (fs::is_directory("/dev/shm")) {
      path_ = fs::path("/dev/shm") / temp_.path().filename();
      fs::create_directory(path_);
    } else {
      path_ = temp_.path();
    }
  }
  ~ShmDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ShmDir(const ShmDir&) = delete;
  ShmDir& operator=(const ShmDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  palvero::testing::TempDir temp_;
  fs::path path_;
};

class PosixProfileFileTest : public ::testing::Test {
 protected:
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  std::string Get(const std::string& section, const std::string& key) {
    return profile_.GetString(section, key, "<none>", 255, file_.string());
  }
  int32_t Put(const std::string& section, const std::string& key, const std::string& value) {
    return profile_.WriteString(section, key, value, file_.string());
  }

  palvero::testing::TempDir temp_;
  fs::path dir_ = temp_.path();
  fs::path file_ = dir_ / "Palvero.ini";
  PosixProfileFile profile_{PathMap()};
};

// ---- owner, group, mode and refusals, as another user and as root --------------------------

struct UserCase {
  const char* name;
  bool asNobody;   // run the write as nobody (else as root)
  bool inUsers;    // nobody is a member of the group users
  Owner folder;    // of the folder that holds the file
  Owner file;      // of the settings file
  bool written;    // what Windows does: written, or refused
};

const UserCase kUserCases[] = {
    {"GroupSharedFileWrittenByAMemberKeepsOwnerAndGroup", true, true, {0, kUsers, 02775},
     {0, kUsers, 0664}, true},
    {"OwnFileInAFolderTheUserCannotWriteIsWrittenInPlace", true, false, {0, 0, 0755},
     {kNobody, kNogroup, 0644}, true},
    {"WritableFileInAStickyFolderIsWritten", true, false, {0, 0, 01777}, {0, 0, 0666}, true},
    {"OwnFileInOwnFolderIsReplacedAndKeepsItsMode", true, false, {kNobody, kNogroup, 0755},
     {kNobody, kNogroup, 0600}, true},
    {"FileTheUserMayNotWriteIsRefused", true, false, {0, 0, 01777}, {0, 0, 0644}, false},
    {"RootKeepsAnotherUsersFile", false, false, {0, 0, 0755}, {kNobody, kUsers, 0664}, true},
    {"ReadOnlyFileIsRefusedToRootToo", false, false, {0, 0, 0755}, {0, 0, 0444}, false},
};

class UserTest : public PosixProfileFileTest, public ::testing::WithParamInterface<UserCase> {};

TEST_P(UserTest, WritesWhereWindowsWouldAndKeepsOwnerGroupAndMode) {
  const UserCase& c = GetParam();
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to act as other users";
  const fs::path folder = dir_ / "inst";
  const fs::path file = folder / "Palvero.ini";
  fs::create_directory(folder);
  const std::string before = "[load]\r\nlng=eng\r\ndb=1\r\n";
  Write(file, before);
  SetOwner(file, c.file);
  SetOwner(folder, c.folder);

  std::vector<std::string> runner = c.asNobody ? AsNobody(c.inUsers) : std::vector<std::string>{};
  int exit = RunWriter(runner, {file.string(), "write", "load", "db", "0"});

  EXPECT_EQ(exit, c.written ? 0 : 1);
  EXPECT_EQ(Read(file), c.written ? "[load]\r\nlng=eng\r\ndb=0\r\n" : before);
  EXPECT_EQ(OwnerOf(file), c.file) << "owner, group or mode changed";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Palvero.ini"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Cases, UserTest, ::testing::ValuesIn(kUserCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixProfileFileTest, AFullDiskRefusesTheWriteAndKeepsTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path mountPoint = dir_ / "small";
  fs::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "this machine does not allow mounting a tmpfs: " << std::strerror(errno);
  const fs::path file = mountPoint / "Palvero.ini";
  // The file takes more than half the disk, so that no second copy of it fits.
  const std::string before = "[load]\r\ndb=1\r\n[pad]\r\nfill=" + std::string(40000, 'x') + "\r\n";
  Write(file, before);
  int32_t result = profile_.WriteString("load", "db", "0", file.string());
  std::string after = Read(file);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(mountPoint)) names.push_back(e.path().filename().string());
  ::umount(mountPoint.c_str());

  EXPECT_NE(result, 1);
  EXPECT_EQ(after, before);
  EXPECT_EQ(names, std::vector<std::string>{"Palvero.ini"});
}

// ---- writers -----------------------------------------------------------------------------

TEST_F(PosixProfileFileTest, TwoWritersLoseNoUpdate) {
  const ShmDir shm;
  const fs::path file = shm.path() / "Palvero.ini";
  Write(file, "[load]\r\nlng=eng\r\n");
  constexpr int kEach = 750;
  pid_t a = Start({}, {file.string(), "keys", "a", std::to_string(kEach)});
  pid_t b = Start({}, {file.string(), "keys", "b", std::to_string(kEach)});
  ASSERT_EQ(Wait(a), 0);
  ASSERT_EQ(Wait(b), 0);
  int lost = 0;
  for (int i = 1; i <= kEach; ++i) {
    for (const char* prefix : {"a", "b"}) {
      std::string key = prefix + std::to_string(i);
      if (profile_.GetString("w", key, "", 255, file.string()) != std::to_string(i)) ++lost;
    }
  }
  EXPECT_EQ(lost, 0) << "updates lost of " << 2 * kEach;
  EXPECT_EQ(profile_.GetString("load", "lng", "", 255, file.string()), "eng");
  EXPECT_EQ(std::distance(fs::directory_iterator(shm.path()), fs::directory_iterator()), 1);
}

// Java's FileChannel.lock takes a POSIX record lock over the whole file; a write waits for it and
// builds on what the Java side wrote under it.
TEST_F(PosixProfileFileTest, AWriteWaitsForTheJavaSidesLockAndKeepsItsUpdate) {
  Write(file_, "[load]\r\ndb=0\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t java = ::fork();
  if (java == 0) {
    int fd = ::open(file_.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 0;
    if (fd < 0 || ::fcntl(fd, F_SETLKW, &lock) != 0) ::_exit(1);
    (void)!::write(ready[1], "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string content = "[load]\r\ndb=1\r\nactivated=1\r\n";
    if (::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
      ::_exit(1);
    ::_exit(0);  // the lock goes with the process
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(Put("load", "colors", "65536"), 1);
  EXPECT_EQ(Wait(java), 0);
  EXPECT_EQ(Read(file_), "[load]\r\ndb=1\r\nactivated=1\r\ncolors=65536\r\n");
  ::close(ready[0]);
  ::close(ready[1]);
}

// A writer killed at any moment leaves the file before or after one whole publish; what it left
// beside the file is gone after the next write.
TEST_F(PosixProfileFileTest, KilledWritersLeaveAWholeFileAndNothingAfterTheNextWrite) {
  Write(file_, "[load]\r\nlng=eng\r\n");
  ASSERT_EQ(RunWriter({}, {file_.string(), "publish", "1", "1"}), 0);
  std::mt19937 random(13);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int kills = 0;
  std::vector<std::string> faults;
  for (; kills < 100 && std::chrono::steady_clock::now() < deadline && faults.size() < 5; ++kills) {
    pid_t writer = Start({}, {file_.string(), "publish", std::to_string(kills * 1000), "-1"});
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(writer, SIGKILL);
    Wait(writer);
    PosixProfileFile reader{PathMap()};
    std::string first = reader.GetString("p", "k1", "<none>", 255, file_.string());
    for (int k = 2; k <= 25; ++k) {
      std::string v = reader.GetString("p", "k" + std::to_string(k), "<none>", 255, file_.string());
      if (v != first) faults.push_back("k" + std::to_string(k) + "=" + v + " beside k1=" + first);
    }
    if (reader.GetString("load", "lng", "", 255, file_.string()) != "eng")
      faults.push_back("lost [load] lng: " + Read(file_));
  }
  EXPECT_GE(kills, 20) << "too few kills in the time allowed";
  EXPECT_TRUE(faults.empty()) << faults.front();
  // The next write clears what the killed writers left.
  Write(dir_ / "Palvero.ini.0123abcd.tmp", "[p]\r\nk1=partial");
  EXPECT_EQ(Put("load", "db", "0"), 1);
  EXPECT_EQ(Entries(), std::vector<std::string>{"Palvero.ini"});
}

// ---- readers -----------------------------------------------------------------------------

// The Java side polls the file while the launcher publishes: each read of the raw file shows
// all 25 keys of one publish, never a mix or a part.
TEST_F(PosixProfileFileTest, AReaderSeesWholePublishesOnly) {
  const ShmDir shm;
  const fs::path file = shm.path() / "Palvero.ini";
  Write(file, "[load]\r\nlng=eng\r\n");
  constexpr int kCycles = 10000;
  pid_t writer = Start({}, {file.string(), "publish", "1", std::to_string(kCycles)});
  int reads = 0;
  long last = 0;
  std::vector<std::string> faults;
  PosixProfileFile reader{PathMap()};
  int status = 0;
  while (::waitpid(writer, &status, WNOHANG) == 0 && faults.size() < 5) {
    std::string content = Read(file);
    ++reads;
    // Each publish holds one cycle number in all of its 25 keys.
    long cycle = -1;
    int keys = 0;
    std::istringstream lines(content);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("k", 0) != 0) continue;
      long v = std::stol(line.substr(line.find('=') + 1));
      if (cycle >= 0 && v != cycle) faults.push_back("mixed publishes: " + content);
      cycle = v;
      ++keys;
    }
    if (keys != 0 && keys != 25) faults.push_back("part of a publish: " + content);
    if (content.rfind("[load]\r\nlng=eng\r\n", 0) != 0) faults.push_back("torn: " + content);
    long seen = std::atol(reader.GetString("p", "k25", "0", 255, file.string()).c_str());
    if (seen < last) faults.push_back("went back from " + std::to_string(last));
    last = seen;
    // The Java side polls; a reader that never pauses would only take the writer's time.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (!faults.empty()) {
    ::kill(writer, SIGKILL);
    Wait(writer);
  }
  ASSERT_TRUE(faults.empty()) << faults.front();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_GT(reads, 100);
}

TEST_F(PosixProfileFileTest, AGroupOfWritesReachesTheFileOnceAtItsEnd) {
  const std::string before = "[load]\r\nlng=eng\r\n";
  Write(file_, before);
  const std::string path = file_.string();
  profile_.BeginWrites();
  EXPECT_EQ(Put("load", "db", "0"), 1);
  EXPECT_EQ(Put("load", "activated", "0"), 1);
  EXPECT_EQ(Get("load", "db"), "0") << "a read inside the group sees its writes";
  EXPECT_EQ(profile_.GetString("load", "db", "", 255, (dir_ / "PALVERO.INI").string()), "0")
      << "also through another spelling of the path";
  EXPECT_EQ(Read(file_), before) << "the file changed before the group ended";
  EXPECT_EQ(profile_.EndWrites(), 1);
  EXPECT_EQ(Read(file_), "[load]\r\nlng=eng\r\ndb=0\r\nactivated=0\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"Palvero.ini"});
}

TEST_F(PosixProfileFileTest, AFileIsParsedOncePerChange) {
  Write(file_, "[load]\r\nlng=eng\r\ndb=1\r\n");
  // A file whose times are older than their clock's steps, as one that has not changed for a
  // while (the status change time cannot be set back, so the test waits).
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(Get("load", "db"), "1");
  EXPECT_EQ(profile_.ParseCount(), 1u);

  // Another writer replaces it with a file of the same size, within the same second.
  Write(dir_ / "other", "[load]\r\nlng=spa\r\ndb=1\r\n");
  fs::rename(dir_ / "other", file_);
  EXPECT_EQ(Get("load", "lng"), "spa");
  // ... and changes it in place, again with the same size.
  {
    std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(12);
    f << "ita";
  }
  EXPECT_EQ(Get("load", "lng"), "ita");
}

}  // namespace
}  // namespace palvero::posix
