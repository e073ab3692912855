#include "platform/PathMap.h"

#include <cctype>
#include <cstdlib>

namespace palvero {
namespace {

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

char Letter(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// The program's texts are UTF-8. std::filesystem takes a narrow string in the system's narrow
// encoding, which on Windows is not UTF-8, so paths cross as UTF-8 explicitly.
std::filesystem::path Utf8Path(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

std::string Utf8Text(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::string Lower(std::string s) {
  for (char& c : s) c = Letter(c);
  return s;
}

}  // namespace

PathMap::PathMap() { drives_['c'] = "/"; }

PathMap PathMap::FromEnvironment() {
  PathMap map;
  if (const char* drives = std::getenv("PALVERO_DRIVES")) {
    std::string all = drives;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(';', start);
      std::string item = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (item.size() > 2 && item[1] == '=') map.SetDrive(item[0], item.substr(2));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  return map;
}

PathMap PathMap::Identity() {
  PathMap map;
  map.identity_ = true;
  return map;
}

void PathMap::SetDrive(char letter, const std::filesystem::path& root) { drives_[Letter(letter)] = root; }

std::filesystem::path PathMap::ToNative(const std::string& path) const {
  if (identity_) return Utf8Path(path);
  std::string rest = path;
  std::filesystem::path base;
  bool absolute = false;
  if (HasDrive(path)) {
    char letter = Letter(path[0]);
    auto it = drives_.find(letter);
    base = it != drives_.end() ? it->second : std::filesystem::path("/") / std::string(1, letter);
    rest = path.substr(2);
    absolute = true;
  } else if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    base = drives_.at('c');
    absolute = true;
  }
  std::filesystem::path out = base;
  std::string name;
  // Windows names ignore letter case: a name that does not exist as written takes the spelling
  // of an existing entry that differs only in case.
  auto flush = [&] {
    if (name.empty()) return;
    std::filesystem::path exact = out / name;
    std::error_code ec;
    if (!std::filesystem::exists(exact, ec) && !out.empty() && std::filesystem::is_directory(out, ec)) {
      std::string lower = Lower(name);
      for (const auto& entry : std::filesystem::directory_iterator(out, ec)) {
        std::string candidate = entry.path().filename().string();
        if (Lower(candidate) == lower) {
          exact = out / candidate;
          break;
        }
      }
    }
    out = exact;
    name.clear();
  };
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      name += c;
    }
  }
  flush();
  if (absolute && out.empty()) out = base;
  // A trailing separator of the program's form stays a trailing separator.
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/') && !out.empty() &&
      out.native().back() != '/')
    out += "/";
  return out;
}

std::string PathMap::FromNative(const std::filesystem::path& native) const {
  if (identity_) return Utf8Text(native);
  std::string n = native.lexically_normal().generic_string();
  char best = 0;
  size_t bestLen = 0;
  for (const auto& [letter, root] : drives_) {
    std::string r = root.lexically_normal().generic_string();
    if (!r.empty() && r.back() == '/' && r.size() > 1) r.pop_back();
    bool match = r == "/" ? (!n.empty() && n[0] == '/')
                          : (n.compare(0, r.size(), r) == 0 && (n.size() == r.size() || n[r.size()] == '/'));
    if (match && (best == 0 || r.size() > bestLen)) {
      best = letter;
      bestLen = r == "/" ? 0 : r.size();
    }
  }
  if (best == 0) return n;
  std::string rest = n.substr(bestLen);
  std::string out(1, best);
  out += ':';
  if (rest.empty()) rest = "/";
  for (char& c : rest)
    if (c == '/') c = '\\';
  if (rest.size() > 1 && rest.back() == '\\') rest.pop_back();
  return out + rest;
}

std::string PathMap::DriveOf(const std::string& path) const {
  if (identity_ && !HasDrive(path)) return Utf8Text(std::filesystem::current_path()).substr(0, 2);
  if (HasDrive(path)) return std::string(1, Letter(path[0])) + ":";
  return FromNative(std::filesystem::current_path()).substr(0, 2);
}

std::vector<std::string> PathMap::Drives() const {
  std::vector<std::string> drives;
  if (identity_) return drives;
  for (const auto& [letter, root] : drives_) drives.push_back(std::string(1, letter) + ":");
  return drives;
}

}  // namespace palvero
