// The cases of the differential test of the INI engine against Windows' profile functions (run
// under Wine): generated settings files and read/write sequences, from a fixed seed so that both
// sides run the same cases and a case keeps its name from one run to the next. Both programs
// (ini_diff_wine.exe under Wine, ini_diff on Linux) write their results in the same line form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvero::inidiff {

struct Op {
  bool write = false;
  std::string section;
  std::string key;
  std::string value;  // written, for a write
  std::string def;    // the default, for a read
  int capacity = 255;
};

struct Case {
  enum class Form { Ansi, Utf8Bom, Utf16Le };
  std::string name;
  std::optional<std::string> text;  // the file's text (UTF-8); no file when empty
  Form form = Form::Ansi;
  std::vector<Op> ops;
};

constexpr uint32_t kSeed = 20261216;
constexpr int kCases = 3000;

std::vector<Case> Generate(uint32_t seed, int count);

// The file's bytes on one side: the ANSI form is Windows-1252 on Windows and UTF-8 on Linux.
std::string FileBytes(const Case& c, bool windows);
// A file's text as UTF-8, whatever form it has.
std::string FileText(std::string_view bytes, bool windows);
// The sections and keys of a file's text in order, one per line ("[section]", "key=value"),
// blanks around names and values, blank lines and comments left out.
std::string Meaning(std::string_view text);

// One line of the results: bytes outside printable ASCII as \xNN, "\" as "\\".
std::string Escape(std::string_view s);

}  // namespace palvero::inidiff
