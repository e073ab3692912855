// The proxy setting on Linux: the proxy variables, the registry value the Linux layer builds
// from them, and the proxy probe reading that value. Properties:
// - from ordinary variables (scheme://[user@]host[:port][/], host names as proxies have them)
//   the probe succeeds and finds the HTTP proxy's host and port, the scheme's default port when
//   the variable names none;
// - from any variables at all the probe ends with 0, 5 or 6 and never fails otherwise.
#include <fuzzer/FuzzedDataProvider.h>

#include <map>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "FuzzText.h"
#include "platform/posix/RegFileRegistry.h"
#include "platform/sim/SimPlatform.h"
#include "probes/ProbeContext.h"
#include "probes/modNetwork.h"

namespace {

using palvero::fuzz::Check;
using palvero::fuzz::Escaped;

// Everything a probe is handed; made for each input, as the simulated registry keeps a record
// of every open.
struct Machine {
  palvero::sim::SimPlatform sim{palvero::fuzz::FuzzFolder("proxy")};
  palvero::Platform& platform = sim.platform();
  palvero::EnvironmentRecord record;
  palvero::gestionIni settings{platform};
  struct NoRunner : palvero::CommandRunner {
    palvero::Bool16 ejecutar(const std::string&, int) override { return palvero::kFalse; }
  } runner;
  palvero::ProbeContext ctx{platform, record, settings, runner, platform.desktop.statusWindow()};
};

// A host name of the kind proxies have, without the probe's keywords "http" and "sock" in it.
std::string HostName(FuzzedDataProvider& in) {
  return palvero::fuzz::TextOf(in, "abdefgijlmnqruvwxyz0123456789.-", 1, 15);
}

struct Address {
  std::string variable;
  std::string host;
  std::string port;  // as the probe should find it
};

Address OrdinaryAddress(FuzzedDataProvider& in) {
  static const char* kSchemes[] = {"", "http://", "HTTP://", "https://", "socks5://"};
  const std::string scheme = kSchemes[in.ConsumeIntegralInRange<size_t>(0, 4)];
  Address a;
  a.host = HostName(in);
  a.variable = scheme;
  if (in.ConsumeBool()) a.variable += "user:pw@";
  a.variable += a.host;
  if (in.ConsumeBool()) {
    a.port = std::to_string(in.ConsumeIntegralInRange<int>(1, 65535));
    a.variable += ":" + a.port;
  } else {
    a.port = scheme == "https://" ? "443" : scheme == "socks5://" ? "1080" : "80";
  }
  if (in.ConsumeBool()) a.variable += "/";
  return a;
}

int32_t Probe(Machine& m, const std::optional<std::string>& value) {
  m.record = palvero::EnvironmentRecord();
  m.sim.SetRegistryText(palvero::kHkeyCurrentUser, palvero::modNetwork::kInternetSettingsKey,
                        palvero::modNetwork::kProxyServerValue, value.value_or(""));
  return palvero::modNetwork::ProxyProbe(m.ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Machine m;
  FuzzedDataProvider in(data, size);
  std::map<std::string, std::string> variables;
  std::optional<Address> http;
  if (in.ConsumeBool()) {
    http = OrdinaryAddress(in);
    variables["http_proxy"] = http->variable;
    if (in.ConsumeBool()) variables["https_proxy"] = OrdinaryAddress(in).variable;
    if (in.ConsumeBool()) variables["ftp_proxy"] = OrdinaryAddress(in).variable;
    if (in.ConsumeBool()) variables["all_proxy"] = "socks5://" + HostName(in);
  } else {
    for (const char* name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY"})
      if (in.ConsumeBool()) variables[name] = in.ConsumeRandomLengthString(48);
  }
  const std::optional<std::string> value =
      palvero::posix::ProxyServerFromVariables([&](const char* name) -> const char* {
        auto it = variables.find(name);
        return it == variables.end() ? nullptr : it->second.c_str();
      });
  const int32_t result = Probe(m, value);
  const auto shown = [&] { return "value: " + Escaped(value.value_or("<none>")); };
  Check(result == 0 || result == 5 || result == 6, "the probe ends with 0, 5 or 6", shown);
  if (http) {
    Check(result == 0, "ordinary proxy variables never stop the probe", shown);
    Check(m.record.HttpProxyHost == http->host && m.record.HttpProxyPort == http->port,
          "the probe finds the HTTP proxy's host and port", [&] {
            return shown() + "\nhost: " + Escaped(m.record.HttpProxyHost) +
                   "\nport: " + Escaped(m.record.HttpProxyPort);
          });
  }
  return 0;
}
