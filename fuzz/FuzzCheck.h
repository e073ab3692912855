// What a harness does when a property does not hold: it says which, with the texts involved,
// and aborts, so that libFuzzer saves the input as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace palvero::fuzz {

// The text with every byte outside printable ASCII written as \xNN, for the report.
inline std::string Escaped(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
  std::fprintf(stderr, "property broken: %s\n%s\n", property, detail.c_str());
  std::abort();
}

// The detail is a function that builds the report's texts: it runs only when the property is
// broken, since a check runs millions of times and most reports would copy the whole input.
template <class Detail>
void Check(bool holds, const char* property, Detail&& detail) {
  if (!holds) Fail(property, detail());
}

inline void Check(bool holds, const char* property) {
  if (!holds) Fail(property, {});
}

}  // namespace palvero::fuzz
