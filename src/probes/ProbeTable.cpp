#include "probes/ProbeTable.h"

#include "probes/modHD.h"
#include "probes/modInicializar.h"
#include "probes/modLenguaje.h"
#include "probes/modMemoria.h"
#include "probes/modNetwork.h"
#include "probes/modPantalla.h"
#include "probes/modResolucion.h"

namespace palvero {

std::vector<ProbeEntry> MakeProbeTable(ProbeContext& ctx) {
  using Probe = int32_t (*)(ProbeContext&);
  struct Named {
    std::string_view name;
    Probe probe;
  };
  static constexpr Named kChainOrder[kProbeCount] = {
      {"OsProbe", &modInicializar::OsProbe},
      {"JavaRuntimeProbe", &modInicializar::JavaRuntimeProbe},
      {"DirectoriesProbe", &modInicializar::DirectoriesProbe},
      {"MySqlDirProbe", &modInicializar::MySqlDirProbe},
      {"MemoryProbe", &modMemoria::MemoryProbe},
      {"MySqlServiceProbe", &modInicializar::MySqlServiceProbe},
      {"ResolutionProbe", &modResolucion::ResolutionProbe},
      {"ColorCountProbe", &modPantalla::ColorCountProbe},
      {"ProxyProbe", &modNetwork::ProxyProbe},
      {"DiskSerialProbe", &modHD::DiskSerialProbe},
      {"JavaExecutableRefresh", &modInicializar::JavaExecutableRefresh},
      {"LanguageProbe", &modLenguaje::LanguageProbe},
  };
  std::vector<ProbeEntry> table;
  table.reserve(kProbeCount);
  for (const Named& entry : kChainOrder)
    table.push_back({entry.name, [&ctx, probe = entry.probe] { return probe(ctx); }});
  return table;
}

}  // namespace palvero
