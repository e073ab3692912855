#include "launcher/StartupCheckChain.h"

#include <exception>

#include "platform/Failure.h"

namespace palvero {

ChainTable MakeChainTable(const ChainProbes& p) {
  // Codes 15, 16 and 17 are reserved: the resolution, colour and service probes fill values the
  // Java side reads, but none of their failures keeps the launcher from starting.
  return {
      {"OsProbe", p.OsProbe, 10, true},
      {"JavaRuntimeProbe", p.JavaRuntimeProbe, 11, true},
      {"DirectoriesProbe", p.DirectoriesProbe, 12, true},
      {"MySqlDirProbe", p.MySqlDirProbe, 13, true},
      {"MemoryProbe", p.MemoryProbe, 14, true},
      {"MySqlServiceProbe", p.MySqlServiceProbe, 15, false},
      {"ResolutionProbe", p.ResolutionProbe, 16, false},
      {"ColorCountProbe", p.ColorCountProbe, 17, false},
      {"ProxyProbe", p.ProxyProbe, 18, true},
      {"DiskSerialProbe", p.DiskSerialProbe, 19, true},
      {"JavaExecutableRefresh", p.JavaExecutableRefresh, 20, true},
      {"LanguageProbe", p.LanguageProbe, 21, true},
  };
}

int32_t StartupCheckChain(int32_t& outValue, const ChainTable& table) {
  outValue = 0;
  try {
    for (const ChainStage& stage : table) {
      outValue = stage.probe();
      if (outValue != 0 && stage.stops) return stage.code;
    }
  } catch (const std::exception& e) {
    outValue = FailureNumber(e);
  }
  return 0;
}

}  // namespace palvero
