// The host address enumerator on the real Linux resolver.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "auxiliary/DireccionesEquipo.h"
#include "platform/posix/PosixSockets.h"

namespace palvero {
namespace {

TEST(DireccionesEquipoReal, FindsThisMachinesNameAndItsAddresses) {
  char name[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(::gethostname(name, sizeof name), 0);
  posix::PosixSockets sockets;

  DireccionesEquipo equipo(sockets);

  ASSERT_EQ(equipo.HuboErrores(), kFalse) << equipo.MensajeError();
  EXPECT_EQ(equipo.MensajeError(), "");
  EXPECT_EQ(equipo.HostName(), name);
  ASSERT_GE(equipo.NumeroDirecciones(), 1);
  ASSERT_EQ(equipo.DireccionesIP().size(), static_cast<size_t>(equipo.NumeroDirecciones()));
  for (const std::string& address : equipo.DireccionesIP()) {
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, address.c_str(), &parsed), 1) << address;
    EXPECT_NE(address, "0.0.0.0");
  }

  // Winsock was released again: a call now finds it not started.
  std::string again;
  EXPECT_EQ(sockets.gethostname(again, 256), kSocketError);
  EXPECT_EQ(sockets.WSAGetLastError(), posix::kWsaNotInitialised);
}

}  // namespace
}  // namespace palvero
