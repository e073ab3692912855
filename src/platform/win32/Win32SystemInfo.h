// Facts about the machine on Win32: the running program's directory, GetSystemDirectoryW,
// GetWindowsDirectoryW, GlobalMemoryStatusEx and GetVolumeInformationW.
#pragma once

#include "platform/SystemInfo.h"

namespace palvero::win32 {

class Win32SystemInfo final : public SystemInfo {
 public:
  std::string ProgramDirectory() override;
  std::string SystemDirectory() override;
  std::string WindowsDirectory() override;
  MemoryStatus GlobalMemoryStatus() override;
  uint32_t VolumeSerialNumber(const std::string& root) override;
  std::string DecimalSeparator() override;
};

}  // namespace palvero::win32
