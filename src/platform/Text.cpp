#include "platform/Text.h"

#include <array>
#include <vector>

namespace palvero::text {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset of the character with 0-based index i (s.size() when past the end).
size_t Offset(std::string_view s, size_t i) {
  size_t pos = 0;
  while (i > 0 && pos < s.size()) {
    ++pos;
    while (pos < s.size() && IsContinuation(static_cast<unsigned char>(s[pos]))) ++pos;
    --i;
  }
  return pos;
}

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = c;
    size_t extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (size_t k = 0; k < extra && i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])); ++k, ++i)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// Letters of ASCII and Latin-1 change case; others stay.
char32_t Lower(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}
char32_t Upper(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}

std::string Map(std::string_view s, char32_t (*f)(char32_t)) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : Decode(s)) AppendUtf8(out, f(c));
  return out;
}

// Windows-1252 positions 0x80 to 0x9F; 0 marks the five unassigned ones.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

size_t Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if (!IsContinuation(c)) ++n;
  return n;
}

std::string Left(std::string_view s, size_t n) { return std::string(s.substr(0, Offset(s, n))); }

std::string Right(std::string_view s, size_t n) {
  size_t len = Length(s);
  return n >= len ? std::string(s) : std::string(s.substr(Offset(s, len - n)));
}

std::string Mid(std::string_view s, size_t start, size_t length) {
  if (start < 1) start = 1;
  size_t from = Offset(s, start - 1);
  std::string_view rest = s.substr(from);
  return length == std::string::npos ? std::string(rest) : Left(rest, length);
}

size_t InStr(std::string_view s, std::string_view what, bool ignoreCase, size_t start) {
  std::string hay = ignoreCase ? LCase(s) : std::string(s);
  std::string needle = ignoreCase ? LCase(what) : std::string(what);
  if (start < 1) start = 1;
  size_t from = Offset(hay, start - 1);
  if (from > hay.size()) return 0;
  size_t pos = hay.find(needle, from);
  if (pos == std::string::npos) return 0;
  return Length(std::string_view(hay).substr(0, pos)) + 1;
}

size_t InStrRev(std::string_view s, std::string_view what) {
  size_t pos = s.rfind(what);
  if (pos == std::string::npos || what.empty()) return 0;
  return Length(s.substr(0, pos)) + 1;
}

std::string LTrim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

std::string RTrim(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }
std::string LCase(std::string_view s) { return Map(s, Lower); }
std::string UCase(std::string_view s) { return Map(s, Upper); }
bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return LCase(a) == LCase(b); }

std::string FixedLength(std::string_view s, size_t n) {
  std::string out = Left(s, n);
  size_t len = Length(out);
  if (len < n) out.append(n - len, ' ');
  return out;
}

std::string ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char32_t c : Decode(utf8)) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (size_t i = 0; i < kCp1252High.size(); ++i)
      if (kCp1252High[i] == c && c != 0) mapped = static_cast<char>(0x80 + i);
    out += mapped;
  }
  return out;
}

std::string FromAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  for (unsigned char c : ansi) {
    char32_t cp = c;
    if (c >= 0x80 && c <= 0x9F) cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : c;
    AppendUtf8(out, cp);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}


std::string Decimal(int64_t n) { return std::to_string(n); }

}  // namespace palvero::text
