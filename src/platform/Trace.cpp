#include "platform/Trace.h"

namespace palvero {

std::string FormatTraceLine(int64_t milliseconds, std::string_view kind, std::string_view details) {
  std::string line = std::to_string(milliseconds);
  line.reserve(line.size() + kind.size() + details.size() + 2);
  line += ' ';
  line += kind;
  line += ' ';
  for (char c : details) {
    if (c == '\r') continue;
    if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

}  // namespace palvero
