// Winsock 1.1 calls on a real backend.
#include <string>

#include "contract/ContractFixture.h"

namespace palvero::contract {
namespace {

constexpr int32_t kWsaEFault = 10014;
constexpr int32_t kWsaNotInitialised = 10093;

class SocketsContract : public ContractTest {};

TEST_F(SocketsContract, StartupGrantsVersionOneOneAndCleanupEndsIt) {
  WsaData data;
  ASSERT_EQ(platform().sockets.WSAStartup(0x0101, data), 0);
  EXPECT_EQ(data.wVersion, 0x0101);
  EXPECT_GE(data.iMaxSockets, 1);
  EXPECT_EQ(platform().sockets.WSACleanup(), 0);
  EXPECT_EQ(platform().sockets.WSACleanup(), kSocketError);
  EXPECT_EQ(platform().sockets.WSAGetLastError(), kWsaNotInitialised);
}

TEST_F(SocketsContract, TheHostNameFitsItsBufferOrFails) {
  WsaData data;
  ASSERT_EQ(platform().sockets.WSAStartup(0x0101, data), 0);
  std::string name;
  ASSERT_EQ(platform().sockets.gethostname(name, 256), 0);
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(name.find('\0'), std::string::npos);
  std::string tooSmall;
  EXPECT_EQ(platform().sockets.gethostname(tooSmall, static_cast<int>(name.size())), kSocketError);
  EXPECT_EQ(platform().sockets.WSAGetLastError(), kWsaEFault);
  platform().sockets.WSACleanup();
}

TEST_F(SocketsContract, LocalhostResolvesToTheLoopbackAddress) {
  WsaData data;
  ASSERT_EQ(platform().sockets.WSAStartup(0x0101, data), 0);
  auto host = platform().sockets.gethostbyname("localhost");
  ASSERT_TRUE(host.has_value());
  EXPECT_EQ(host->h_length, 4);
  ASSERT_FALSE(host->h_addr_list.empty());
  bool loopback = false;
  for (const std::string& address : host->h_addr_list) {
    EXPECT_EQ(address.size(), 4u);
    loopback = loopback || address == std::string("\x7f\x00\x00\x01", 4);
  }
  EXPECT_TRUE(loopback);
  platform().sockets.WSACleanup();
}

TEST_F(SocketsContract, CallsBeforeStartupFailAsNotInitialised) {
  std::string name;
  EXPECT_EQ(platform().sockets.gethostname(name, 256), kSocketError);
  EXPECT_EQ(platform().sockets.WSAGetLastError(), kWsaNotInitialised);
}

}  // namespace
}  // namespace palvero::contract
