// The Windows command-line splitter. Properties:
// - a command line built from arguments by Windows' quoting rules splits back to exactly those
//   arguments;
// - any line splits without failing, its first argument is the program name, and quoting the
//   pieces again gives a line that splits to the same pieces;
// - the text after the program name is a tail of the line.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "platform/posix/CommandLine.h"

namespace {

using palvero::fuzz::Check;
using palvero::fuzz::Escaped;
using palvero::posix::RestAfterProgramName;
using palvero::posix::SplitCommandLine;

// An argument as a Windows program that builds a command line writes it: bare when it has no
// blank, tab or quote; else in quotes, each quote escaped, the backslashes before a quote and at
// the end doubled.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

// The program name allows no quote of its own: quotes only group there.
std::string QuoteProgramName(const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t") == std::string::npos) return name;
  return "\"" + name + "\"";
}

std::string BuildLine(const std::vector<std::string>& args) {
  std::string line = QuoteProgramName(args[0]);
  for (size_t i = 1; i < args.size(); ++i) line += " " + QuoteArgument(args[i]);
  return line;
}

std::string Show(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) out += "[" + Escaped(a) + "]";
  return out;
}

std::string WithoutZeros(std::string s) {
  std::erase(s, '\0');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool built = in.ConsumeBool();
  if (built) {
    std::vector<std::string> args;
    std::string program = WithoutZeros(in.ConsumeRandomLengthString(64));
    std::erase(program, '"');
    args.push_back(program);
    while (in.remaining_bytes() > 0 && args.size() < 16)
      args.push_back(WithoutZeros(in.ConsumeRandomLengthString(64)));
    const std::string line = BuildLine(args);
    const std::vector<std::string> split = SplitCommandLine(line);
    Check(split == args, "a quoted command line splits back to its arguments", [&] {
      return "line: " + Escaped(line) + "\nwanted: " + Show(args) + "\ngot:    " + Show(split);
    });
    return 0;
  }

  const std::string line = in.ConsumeRemainingBytesAsString();
  const std::vector<std::string> split = SplitCommandLine(line);
  const std::string_view rest = RestAfterProgramName(line);
  Check(rest.size() <= line.size() && line.ends_with(rest), "the rest is a tail of the line",
        [&] { return Escaped(line); });
  if (split.empty()) return 0;
  Check(split[0].find('"') == std::string::npos, "the program name holds no quote",
        [&] { return Escaped(line); });
  const std::string again = BuildLine(split);
  Check(SplitCommandLine(again) == split, "quoting the pieces again splits to the same pieces",
        [&] {
          return "line: " + Escaped(line) + "\nrebuilt: " + Escaped(again) +
                 "\npieces: " + Show(split);
        });
  return 0;
}
