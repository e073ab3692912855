// modLenguaje: the installation language probe.
#pragma once

#include <cstdint>

#include "probes/ProbeContext.h"

namespace palvero::modLenguaje {

// Language from key "lng" of section "load" of the settings file (empty when the key is
// missing). 0, or the program's own failure number when the settings file cannot be read.
int32_t LanguageProbe(ProbeContext& ctx);

}  // namespace palvero::modLenguaje
