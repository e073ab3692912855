// StartupCheckChain (modInicializar): the environment probes in their fixed order. The chain
// stops at the first probe whose failure it tests for and returns that probe's code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace palvero {

struct ChainStage {
  std::string name;
  std::function<int32_t()> probe;  // 0 when the probe passed
  int32_t code;                    // returned when a stopping probe fails
  bool stops;                      // false for the three probes whose failure never stops the chain
};

using ChainTable = std::vector<ChainStage>;

// The twelve probes in chain order, as the probes subsystem supplies them.
struct ChainProbes {
  std::function<int32_t()> OsProbe, JavaRuntimeProbe, DirectoriesProbe, MySqlDirProbe, MemoryProbe,
      MySqlServiceProbe, ResolutionProbe, ColorCountProbe, ProxyProbe, DiskSerialProbe,
      JavaExecutableRefresh, LanguageProbe;
};

// The chain table: each probe with its code (10 to 21).
ChainTable MakeChainTable(const ChainProbes& probes);

// Runs the table. outValue holds the result of the last probe run, or the number of a failure the
// chain trapped (the chain then returns 0, as a chain that ran to its end). Returns 0 or the
// code of the failing probe.
int32_t StartupCheckChain(int32_t& outValue, const ChainTable& table);

}  // namespace palvero
