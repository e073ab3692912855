#include "platform/posix/PosixSockets.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace palvero::posix {
namespace {

constexpr int kMaxSockets = 32767;
constexpr uint16_t kHighestVersion = 0x0202;  // 2.2: minor in the high byte

}  // namespace

bool PosixSockets::Started() {
  if (starts_ > 0) return true;
  lastError_ = kWsaNotInitialised;
  return false;
}

int32_t PosixSockets::WSAStartup(uint16_t versionRequested, WsaData& data) {
  int major = versionRequested & 0xFF;
  int minor = versionRequested >> 8;
  if (major < 1) {
    data.wVersion = kHighestVersion;
    return kWsaVerNotSupported;
  }
  bool aboveHighest = major > 2 || (major == 2 && minor > 2);
  data.wVersion = aboveHighest ? kHighestVersion : versionRequested;
  rlimit files{};
  int sockets = kMaxSockets;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    sockets = static_cast<int>(std::min<rlim_t>(files.rlim_cur, kMaxSockets));
  data.iMaxSockets = static_cast<int16_t>(sockets);
  ++starts_;
  return 0;
}

int32_t PosixSockets::WSACleanup() {
  if (!Started()) return kSocketError;
  --starts_;
  return 0;
}

int32_t PosixSockets::gethostname(std::string& name, int capacity) {
  if (!Started()) return kSocketError;
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof buffer) != 0 || capacity <= 0) {
    lastError_ = kWsaEFault;
    return kSocketError;
  }
  std::string host = buffer;
  if (static_cast<int>(host.size()) >= capacity) {
    lastError_ = kWsaEFault;
    return kSocketError;
  }
  name = host;
  return 0;
}

std::optional<HostEntry> PosixSockets::gethostbyname(const std::string& name) {
  if (!Started()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int result = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
  if (result != 0) {
    lastError_ = result == EAI_AGAIN  ? kWsaTryAgain
                 : result == EAI_FAIL ? kWsaNoRecovery
                                      : kWsaHostNotFound;
    return std::nullopt;
  }
  HostEntry entry;
  entry.h_length = 4;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    std::string bytes(reinterpret_cast<const char*>(&in->sin_addr.s_addr), 4);
    if (std::find(entry.h_addr_list.begin(), entry.h_addr_list.end(), bytes) ==
        entry.h_addr_list.end())
      entry.h_addr_list.push_back(bytes);
  }
  ::freeaddrinfo(found);
  if (entry.h_addr_list.empty()) {
    lastError_ = kWsaHostNotFound;
    return std::nullopt;
  }
  return entry;
}

}  // namespace palvero::posix
