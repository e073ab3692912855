// The settings files and the 25 writes of the publish measurement, the same on both sides: the
// real file (the installation's file after one start, 36 lines), a 1,000-line file, and a large
// file of a given size. The filler is a section of its own before the launcher's keys, so that
// every lookup walks past it.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace palvero::measure {

// Section, key and a typical value of each publish write, in the publish's order.
inline const std::vector<std::pair<std::string, std::string>>& PublishKeys() {
  static const std::vector<std::pair<std::string, std::string>> keys = {
      {"register", "java"}, {"register", "mysql"}, {"register", "service"},
      {"register", "exist_bin"}, {"os", "winos"}, {"os", "windir"}, {"os", "systemdir"},
      {"memory", "totmem"}, {"memory", "avimem"}, {"memory", "totmemvir"},
      {"memory", "avimemvir"}, {"load", "activated"}, {"load", "db"}, {"resolution", "resx"},
      {"resolution", "resy"}, {"load", "colors"}, {"connection", "http_port"},
      {"connection", "proxy_port"}, {"connection", "http_host"}, {"connection", "proxy_host"},
      {"net", "httpport"}, {"net", "httpdir"}, {"net", "shockport"}, {"net", "shockdir"},
      {"system", "numhd"}};
  return keys;
}

// The value of write i in run r: changes every run, so that every write changes the file.
inline std::string ValueOf(size_t i, int run) {
  std::string value = "v";
  value += std::to_string(run);
  value += '_';
  value += std::to_string(i);
  return value;
}

// The file after one start: every section with its keys (lines counts them all).
inline std::string RealFile() {
  std::string out = "[load]\r\nlng=eng\r\n";
  std::string section;
  for (size_t i = 0; i < PublishKeys().size(); ++i) {
    const auto& [s, k] = PublishKeys()[i];
    if (s != "load" || section.empty()) {
      if (s != section && out.find("[" + s + "]") == std::string::npos) out += "[" + s + "]\r\n";
    }
    section = s;
    out += k + "=" + ValueOf(i, 0) + "\r\n";
  }
  return out;
}

// The real file after a section of filler lines that brings it to lines lines.
inline std::string WithFillerLines(size_t lines) {
  std::string real = RealFile();
  size_t own = static_cast<size_t>(std::count(real.begin(), real.end(), '\n'));
  std::string out = "[history]\r\n";
  for (size_t i = 1; i + own < lines; ++i) out += "entry" + std::to_string(i) + "=c:\\data\\x\r\n";
  return out + real;
}
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

inline double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace palvero::measure
