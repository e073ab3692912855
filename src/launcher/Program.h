// The launcher program on a given platform: the shared state, the settings access and the
// status window with its real start-up stages. A platform layer's main() calls RunLauncher.
#pragma once

#include <memory>

#include "launcher/StartupCheckChain.h"
#include "launcher/frmIcono.h"
#include "launcher/modGeneral.h"
#include "platform/Platform.h"
#include "probes/ProbeContext.h"
#include "settings/gestionIni.h"
#include "settings/modGestionarVarEntorno.h"

namespace palvero {

class Launcher {
 public:
  explicit Launcher(Platform& platform);
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  frmIcono& form() { return form_; }
  modGeneral& general() { return general_; }

 private:
  modGeneral general_;
  gestionIni settings_;
  frmIcono form_;
  ProbeContext probeContext_;
  ChainTable chain_;
  modGestionarVarEntorno environment_;
};

// Runs the launcher to its end; returns the exit code.
int RunLauncher(Platform& platform);

}  // namespace palvero
