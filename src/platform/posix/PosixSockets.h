// Winsock 1.1 as the host address enumerator uses it, on the Linux resolver:
// - WSAStartup grants the version asked for up to 2.2 (versions below 1.0 are refused with
//   WSAVERNOTSUPPORTED) and reports the process's open-file limit, at most 32,767, as the
//   number of sockets; every successful start needs its WSACleanup;
// - gethostname is the kernel's host name; too small a buffer fails with WSAEFAULT;
// - gethostbyname asks getaddrinfo for the IPv4 addresses of the name, in the resolver's order
//   and without repeats; a name that does not resolve gives nothing (WSAHOST_NOT_FOUND).
// A call before WSAStartup fails with WSANOTINITIALISED, as on Windows.
#pragma once

#include "platform/Sockets.h"

namespace palvero::posix {

inline constexpr int32_t kWsaEFault = 10014;
inline constexpr int32_t kWsaVerNotSupported = 10092;
inline constexpr int32_t kWsaNotInitialised = 10093;
inline constexpr int32_t kWsaHostNotFound = 11001;
inline constexpr int32_t kWsaTryAgain = 11002;
inline constexpr int32_t kWsaNoRecovery = 11003;

class PosixSockets : public Sockets {
 public:
  int32_t WSAStartup(uint16_t versionRequested, WsaData& data) override;
  int32_t WSACleanup() override;
  int32_t WSAGetLastError() override { return lastError_; }
  int32_t gethostname(std::string& name, int capacity) override;
  std::optional<HostEntry> gethostbyname(const std::string& name) override;

 private:
  bool Started();
  int starts_ = 0;
  int32_t lastError_ = 0;
};

}  // namespace palvero::posix
