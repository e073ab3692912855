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
  try {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start_)
                  .count();
    std::string line = FormatTraceLine(ms, kind, details);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
    // The program may end at once after any line, so none is left in a buffer.
    std::fflush(out_);
  } catch (...) {
    // A line that cannot be made is dropped; the run goes on as without a trace.
  }
}

}  // namespace palvero::posix
