// modResolucion: the screen resolution probe (it sits beside modGestionarVarEntorno's reload
// and publish, which the settings subsystem keeps).
#pragma once

#include <cstdint>

#include "probes/ProbeContext.h"

namespace palvero::modResolucion {

// Resolution as width "X" height of the status window's display, for example 1024X768.
// 0, or the platform's number when the window has no device context.
int32_t ResolutionProbe(ProbeContext& ctx);

}  // namespace palvero::modResolucion
