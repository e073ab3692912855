#include "launcher/Program.h"

#include "launcher/RunTrace.h"
#include "probes/ProbeTable.h"

namespace palvero {
namespace {

ChainProbes ChainOrder(const std::vector<ProbeEntry>& t) {
  // The probe table comes in chain order.
  return {t.at(0).run, t.at(1).run, t.at(2).run, t.at(3).run, t.at(4).run,  t.at(5).run,
          t.at(6).run, t.at(7).run, t.at(8).run, t.at(9).run, t.at(10).run, t.at(11).run};
}

// Each probe of the chain with its line in the trace.
ChainTable Traced(ChainTable table, TraceSink& trace, const EnvironmentRecord& record) {
  for (ChainStage& stage : table) {
    stage.probe = [&trace, &record, name = stage.name, probe = std::move(stage.probe)] {
      return TracedStep(trace, "probe", name, record, probe);
    };
  }
  return table;
}

}  // namespace

Launcher::Launcher(Platform& platform)
    : settings_(platform),
      form_(platform, general_, settings_),
      probeContext_{platform, general_.record, settings_, form_, platform.desktop.statusWindow()},
      chain_(Traced(MakeChainTable(ChainOrder(MakeProbeTable(probeContext_))), platform.trace,
                    general_.record)),
      environment_(platform, settings_, general_.record) {
  form_.SetStages({
      [this](int32_t& outValue) { return StartupCheckChain(outValue, chain_); },
      [this] { return environment_.ReloadEnvironment(); },
      [this](int32_t& outValue) { return environment_.PublishEnvironment(outValue); },
  });
}

int RunLauncher(Platform& platform) {
  Launcher launcher(platform);
  return platform.desktop.Run(launcher.form());
}

}  // namespace palvero
