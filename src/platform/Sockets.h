// Winsock 1.1 as the host address enumerator uses it (WSAStartup, WSACleanup, WSAGetLastError,
// gethostname, gethostbyname).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace palvero {

inline constexpr int32_t kSocketError = -1;

struct WsaData {
  uint16_t wVersion = 0;     // major version in the low byte, minor in the high byte
  int16_t iMaxSockets = 0;
};

struct HostEntry {
  int16_t h_length = 4;                // size of one address in bytes
  std::vector<std::string> h_addr_list;  // raw address bytes, h_length each, in platform order
};

class Sockets {
 public:
  virtual ~Sockets() = default;
  virtual int32_t WSAStartup(uint16_t versionRequested, WsaData& data) = 0;  // 0 on success
  virtual int32_t WSACleanup() = 0;
  virtual int32_t WSAGetLastError() = 0;
  // Fills name with the host name (at most capacity - 1 bytes); 0 or kSocketError.
  virtual int32_t gethostname(std::string& name, int capacity) = 0;
  // The host entry for name, or nothing (the null pointer).
  virtual std::optional<HostEntry> gethostbyname(const std::string& name) = 0;
};

}  // namespace palvero
