// The cases that both profile benchmarks time, the launcher's engine on Linux (ProfileBench.cpp)
// and the system's profile functions under Wine (ProfileBenchWin32.cpp), so that both do the same
// work on the same bytes. RunProfileCases prints one line per case, "<case> <milliseconds>":
//   publish-real   the 25-key publish into Palvero.ini as an earlier start left it
//   publish-1000   the same into a Palvero.ini of about 1,000 lines
//   read-N, write-N  one read and one write of the last key of a file of N lines
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace palvero::bench {

struct KeyValue {
  const char* section;
  const char* key;
  const char* value;
};

// The 25 writes of the publish in their order, with the texts a typical start writes.
inline constexpr KeyValue kPublished[] = {
    {"register", "java", "1"},
    {"register", "mysql", "c:\\mysql"},
    {"register", "service", "1"},
    {"register", "exist_bin", "1"},
    {"os", "winos", "winnt"},
    {"os", "windir", "C:\\WINDOWS"},
    {"os", "systemdir", "C:\\WINDOWS\\system32"},
    {"memory", "totmem", "262144"},
    {"memory", "avimem", "131072"},
    {"memory", "totmemvir", "2097024"},
    {"memory", "avimemvir", "2000000"},
    {"load", "activated", "0"},
    {"load", "db", "0"},
    {"resolution", "resx", "1024"},
    {"resolution", "resy", "768"},
    {"load", "colors", "65536"},
    {"connection", "http_port", "0"},
    {"connection", "proxy_port", "0"},
    {"connection", "http_host", "0"},
    {"connection", "proxy_host", "0"},
    {"net", "httpport", "0"},
    {"net", "httpdir", "0"},
    {"net", "shockport", "0"},
    {"net", "shockdir", "0"},
    {"system", "numhd", " 1234"},
};

// Palvero.ini as an earlier start and its Java side left it: the same keys, with the values that
// change from start to start (free memory, the two flags) different, after fillerLines lines of
// a section of the Java side's own.
inline std::string SettingsFileText(int fillerLines) {
  std::string text;
  if (fillerLines > 0) {
    text += "[history]\r\n";
    for (int i = 1; i < fillerLines; ++i)
      text += "entry" + std::to_string(i) + "=c:\\data\\file" + std::to_string(i) + ".dat\r\n";
  }
  std::string section;
  for (const KeyValue& kv : kPublished) {
    if (section != kv.section) {
      section = kv.section;
      text += "[" + section + "]\r\n";
      if (section == "load") text += "lng=eng\r\n";
    }
    std::string value = kv.value;
    const std::string key = kv.key;
    if (key == "avimem" || key == "avimemvir") value = "99999";
    if (key == "activated" || key == "db") value = "1";
    text += key + "=" + value + "\r\n";
  }
  return text;
}

// A file of the given number of lines (a multiple of ten): sections of a header and nine keys.
inline std::string IniFileText(int lines) {
  std::string text;
  for (int line = 0; line < lines; ++line) {
    if (line % 10 == 0) {
      text += "[section" + std::to_string(line / 10) + "]\r\n";
    } else {
      text += "key" + std::to_string(line % 10) + "=value " + std::to_string(line) + "\r\n";
    }
  }
  return text;
}

// The key a reader of IniFileText(lines) finds last (lines is a multiple of ten).
inline std::string LastSection(int lines) { return "section" + std::to_string((lines - 1) / 10); }
inline constexpr const char* kLastKey = "key9";

inline constexpr int kSettingsFillerLines = 975;  // with the 25 keys, a file of about 1,000 lines
inline constexpr int kIniSizes[] = {10, 100, 1000, 10000, 100000};

// What a benchmark times the cases on. Files are named without a folder; the target places them.
class ProfileTarget {
 public:
  virtual ~ProfileTarget() = default;
  // The file's path as the target's profile calls take it, and as the C library opens it.
  virtual std::string ProfilePath(const std::string& name) = 0;
  virtual std::string NativePath(const std::string& name) = 0;
  virtual std::string Read(const std::string& path, const std::string& section,
                           const std::string& key) = 0;
  virtual bool Write(const std::string& path, const std::string& section, const std::string& key,
                     const std::string& value) = 0;
  // The 25 writes of kPublished into Palvero.ini, in their order.
  virtual bool Publish() = 0;
};

namespace detail {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

inline std::string Trim(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

inline bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

inline bool PublishCase(ProfileTarget& target, int fillerLines, const char* name) {
  const std::string path = target.ProfilePath("Palvero.ini");
  if (!WriteFile(target.NativePath("Palvero.ini"), SettingsFileText(fillerLines))) return false;
  const Clock::time_point start = Clock::now();
  const bool published = target.Publish();
  const double ms = Ms(start);
  // Both benchmarks must have done the same work: the 25 texts are in the file.
  for (const KeyValue& kv : kPublished) {
    const std::string value = target.Read(path, kv.section, kv.key);
    if (!published || Trim(value) != Trim(kv.value)) {
      std::fprintf(stderr, "%s: [%s] %s is \"%s\"\n", name, kv.section, kv.key, value.c_str());
      return false;
    }
  }
  std::printf("%s %.4f\n", name, ms);
  return true;
}

inline bool ReadWriteCase(ProfileTarget& target, int lines) {
  const std::string name = "ini-" + std::to_string(lines) + ".ini";
  const std::string path = target.ProfilePath(name);
  if (!WriteFile(target.NativePath(name), IniFileText(lines))) return false;
  const std::string section = LastSection(lines);
  Clock::time_point start = Clock::now();
  const std::string value = target.Read(path, section, kLastKey);
  const double readMs = Ms(start);
  start = Clock::now();
  const bool written = target.Write(path, section, kLastKey, "changed");
  const double writeMs = Ms(start);
  if (value.empty() || !written || target.Read(path, section, kLastKey) != "changed") {
    std::fprintf(stderr, "%s: the last key was not read or written\n", name.c_str());
    return false;
  }
  std::printf("read-%d %.4f\nwrite-%d %.4f\n", lines, readMs, lines, writeMs);
  return true;
}

}  // namespace detail

// Every case once; false when one could not be done.
inline bool RunProfileCases(ProfileTarget& target) {
  if (!detail::PublishCase(target, 0, "publish-real")) return false;
  if (!detail::PublishCase(target, kSettingsFillerLines, "publish-1000")) return false;
  for (int lines : kIniSizes)
    if (!detail::ReadWriteCase(target, lines)) return false;
  return true;
}

}  // namespace palvero::bench
