// Winsock 1.1 from wsock32: WSAStartup, WSACleanup, WSAGetLastError, gethostname and
// gethostbyname.
#pragma once

#include "platform/Sockets.h"

namespace palvero::win32 {

class Win32Sockets final : public Sockets {
 public:
  int32_t WSAStartup(uint16_t versionRequested, WsaData& data) override;
  int32_t WSACleanup() override;
  int32_t WSAGetLastError() override;
  int32_t gethostname(std::string& name, int capacity) override;
  std::optional<HostEntry> gethostbyname(const std::string& name) override;
};

}  // namespace palvero::win32
