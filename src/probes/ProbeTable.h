// The check chain's probes, in the order the chain runs them, each bound to one context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "probes/ProbeContext.h"

namespace palvero {

struct ProbeEntry {
  std::string_view name;         // the probe's name, as its module calls it
  std::function<int32_t()> run;  // 0 passed, else the number of the failure it trapped
};

inline constexpr size_t kProbeCount = 12;

// OsProbe, JavaRuntimeProbe, DirectoriesProbe, MySqlDirProbe, MemoryProbe, MySqlServiceProbe,
// ResolutionProbe, ColorCountProbe, ProxyProbe, DiskSerialProbe, JavaExecutableRefresh,
// LanguageProbe. The entries refer to ctx, which must outlive them.
std::vector<ProbeEntry> MakeProbeTable(ProbeContext& ctx);

}  // namespace palvero
