/*
 * Cuts a command line into arguments in one pass from left to right. The first word goes through
 * ProgramNameEnd, later ones through the loop in SplitCommandLine, which also weighs backslashes
 * before quotes. RestAfterProgramName uses the same first-word scan without collecting the name,
 * so both agree on where that word ends.
 */
#include "platform/posix/CommandLine.h"

namespace palvero::posix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// End of the program name that starts at from: the first blank or tab outside quotes.
size_t ProgramNameEnd(std::string_view line, size_t from, std::string* name) {
  bool quoted = false;
  size_t i = from;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && IsBlank(c)) break;
    if (name) *name += c;
  }
  return i;
}

size_t SkipBlanks(std::string_view line, size_t i) {
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t i = SkipBlanks(line, 0);
  if (i >= line.size()) return args;
  std::string name;
  i = ProgramNameEnd(line, i, &name);
  args.push_back(name);

  for (;;) {
    i = SkipBlanks(line, i);
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // Three backslashes and a quote give one backslash here and, the count being odd, a plain
        // quote that leaves the quoting as it was.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        // After the backslashes the line or the word may be over; then nothing is taken and the
        // loop's condition ends the word.
        if (i < line.size() && (quoted || !IsBlank(line[i]))) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string_view RestAfterProgramName(std::string_view line) {
  size_t end = ProgramNameEnd(line, SkipBlanks(line, 0), nullptr);
  return line.substr(end);
}

}  // namespace palvero::posix
