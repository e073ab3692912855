// The settings files and writes that both profile benchmarks time, the launcher's engine on Linux
// (ProfileBench.cpp) and the system's profile functions under Wine (ProfileBenchWin32.cpp), so
// that both do the same work on the same bytes.
#pragma once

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

}  // namespace palvero::bench
