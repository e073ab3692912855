// A record of what the user sees and what the layer starts, for tests and demonstrations that
// watch the real program: captions, message boxes, close requests, started and ended programs.
// Off unless PALVERO_TRACE names a file (lines are appended) or is "-" (standard error). Each
// line is the milliseconds since the layer was made, a blank, a kind and its details; line
// breaks inside texts are written as "\n".
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

namespace palvero::posix {

class Trace {
 public:
  Trace() = default;  // off
  // "-" is standard error; any other text is a file to append to; empty is off.
  explicit Trace(const std::string& target);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool on() const { return out_ != nullptr; }
  void Line(std::string_view kind, std::string_view details);

 private:
  std::FILE* out_ = nullptr;
  bool ownsFile_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace palvero::posix
