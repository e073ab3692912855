// modNetwork: the proxy probe.
#pragma once

#include <cstdint>

#include "probes/ProbeContext.h"

namespace palvero::modNetwork {

inline constexpr const char* kInternetSettingsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
inline constexpr const char* kProxyServerValue = "ProxyServer";
inline constexpr const char* kDefaultHttpPort = "80";
inline constexpr const char* kDefaultSocksPort = "1080";

// The current user's proxy setting into HttpProxyHost/Port and SocksProxyHost/Port. Reads either
// one host:port for every protocol or a list of name=host:port entries separated by ";".
// 0, 5 for a ";" before an entry's host/port colon, 6 for texts beyond what 16-bit character
// positions reach; fields assigned before a failure keep their values.
int32_t ProxyProbe(ProbeContext& ctx);

}  // namespace palvero::modNetwork
