// Processes on Win32: CreateProcessA with a show-window style and no command interpreter,
// OpenProcess(SYNCHRONIZE) and WaitForSingleObject(INFINITE).
#pragma once

#include "platform/Processes.h"

namespace palvero::win32 {

class Win32Processes final : public Processes {
 public:
  // Failures carry 53 when the program cannot be found, 5 for any other refusal.
  uint32_t Start(const std::string& commandLine, int showWindow) override;
  void WaitForExit(uint32_t processId) override;
};

}  // namespace palvero::win32
