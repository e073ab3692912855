// Every platform interface on Win32, held together for one run of the program.
#pragma once

#include "platform/Platform.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Processes.h"
#include "platform/win32/Win32ProfileFile.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Sockets.h"
#include "platform/win32/Win32SystemInfo.h"

namespace palvero::win32 {

class Win32Platform {
 public:
  explicit Win32Platform(Win32Desktop::ExitFunction exit = {}) : desktop_(std::move(exit)) {}
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  Platform& platform() { return platform_; }
  Win32Desktop& desktop() { return desktop_; }

 private:
  Win32Desktop desktop_;
  Win32Processes processes_;
  Win32ProfileFile profile_;
  Win32SystemInfo system_;
  Win32Registry registry_;
  Win32FileSystem files_;
  Win32Sockets sockets_;
  Platform platform_{desktop_, processes_, profile_, system_, registry_, files_, sockets_};
};

}  // namespace palvero::win32
