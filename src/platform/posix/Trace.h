// The trace of a real run on Linux (platform/Trace.h): what the user sees, what the layer starts
// and what the logic found. Off unless PALVERO_TRACE names a file (lines are appended) or is "-"
// (standard error). A file that cannot be opened leaves the trace off.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/Trace.h"

namespace palvero::posix {

class Trace final : public TraceSink {
 public:
  Trace() = default;  // off
  // "-" is standard error; any other text is a file to append to; empty is off.
  explicit Trace(const std::string& target);
  ~Trace() override;
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool on() const override { return out_ != nullptr; }
  void Line(std::string_view kind, std::string_view details) override;

 private:
  std::FILE* out_ = nullptr;
  bool ownsFile_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace palvero::posix
