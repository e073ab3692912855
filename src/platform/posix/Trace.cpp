#include "platform/posix/Trace.h"

namespace palvero::posix {

Trace::Trace(const std::string& target) {
  if (target.empty()) return;
  if (target == "-") {
    out_ = stderr;
    return;
  }
  out_ = std::fopen(target.c_str(), "a");
  ownsFile_ = out_ != nullptr;
}

Trace::~Trace() {
  if (ownsFile_) std::fclose(out_);
}

void Trace::Line(std::string_view kind, std::string_view details) {
  if (!out_) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start_)
                .count();
  std::string text;
  text.reserve(details.size());
  for (char c : details) {
    if (c == '\r') continue;
    if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  std::fprintf(out_, "%lld %.*s %s\n", static_cast<long long>(ms), static_cast<int>(kind.size()),
               kind.data(), text.c_str());
  // The program may end at once after any line, so none is left in a buffer.
  std::fflush(out_);
}

}  // namespace palvero::posix
