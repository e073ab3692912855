// Processes on Win32: CreateProcessW (the command line whole, in UTF-16) with a show-window
// style and no command interpreter, OpenProcess(SYNCHRONIZE) and WaitForSingleObject(INFINITE).
//
// A process started here keeps its handle until a wait takes it over: a short program may end
// before the wait begins, and its id could then name another process. Handles no wait took are
// closed with this object.
#pragma once

#include <map>

#include "platform/Processes.h"

namespace palvero::win32 {

class Win32Processes final : public Processes {
 public:
  Win32Processes() = default;
  ~Win32Processes() override;
  Win32Processes(const Win32Processes&) = delete;
  Win32Processes& operator=(const Win32Processes&) = delete;

  // Failures carry 53 when the program cannot be found, 5 for any other refusal.
  uint32_t Start(const std::string& commandLine, int showWindow) override;
  // A process started here is waited for on the handle kept from its start; any other is
  // opened by its id (for waiting only, so its exit code stays unknown).
  ProcessEnd WaitForExit(uint32_t processId) override;

 private:
  std::map<uint32_t, void*> started_;  // process id -> its process handle (a HANDLE)
};

}  // namespace palvero::win32
