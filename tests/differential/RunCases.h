// Runs the generated cases through one side's profile functions and writes one result line per
// read, per write and per final file: "<case> <n> R <value>", "<case> <n> W <1|0>",
// "<case> F <meaning>" ("-" when there is no file), values escaped.
#pragma once

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "differential/IniDiffCases.h"

namespace palvero::inidiff {

struct Side {
  bool windows = false;
  // The path of a case's file.
  std::function<std::string(const Case&)> path;
  std::function<std::string(const Op&, const std::string& path)> read;
  std::function<bool(const Op&, const std::string& path)> write;
};

// The file's bytes; nullopt when there is none.
inline std::optional<std::string> LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void RunCases(const Side& side, std::ostream& out) {
  for (const Case& c : Generate(kSeed, kCases)) {
    const std::string path = side.path(c);
    if (c.text) std::ofstream(path, std::ios::binary) << FileBytes(c, side.windows);
    for (size_t i = 0; i < c.ops.size(); ++i) {
      const Op& op = c.ops[i];
      out << c.name << ' ' << i << ' ';
      if (op.write) {
        out << "W " << (side.write(op, path) ? 1 : 0) << '\n';
      } else {
        out << "R " << Escape(side.read(op, path)) << '\n';
      }
    }
    std::optional<std::string> bytes = LoadFile(path);
    out << c.name << " F " << (bytes ? Escape(Meaning(FileText(*bytes, side.windows))) : "-")
        << '\n';
  }
}

}  // namespace palvero::inidiff
