// The trace: a record of what the launcher saw and did, for the person who supports a failed
// start. Each line is the milliseconds since the trace began, a blank, a kind and its details;
// line breaks inside the details are written as "\n". Both the platform layers (windows,
// message boxes, programs started and ended, ticks, the end) and the logic (each stage's and
// probe's result and the values it assigned) write to the one sink of a run.
//
// Writing a line never fails for the caller and never changes the course: a trace that is off
// or cannot be written simply drops the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace palvero {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // False when lines are dropped anyway, so that a caller may skip building their details.
  virtual bool on() const = 0;
  // Never throws.
  virtual void Line(std::string_view kind, std::string_view details) = 0;
};

// One line as written, without its line end: "1234 kind details" (carriage returns dropped,
// line feeds as "\n").
std::string FormatTraceLine(int64_t milliseconds, std::string_view kind, std::string_view details);

}  // namespace palvero
