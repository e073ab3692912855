// modMemoria: the memory probe.
#pragma once

#include <cstdint>

#include "probes/ProbeContext.h"

namespace palvero::modMemoria {

// The largest figure a memory field holds; larger readings are stored as this.
inline constexpr int32_t kMaxMemoryKB = 2147483647;

// Physical and virtual memory, total and available, in units of 1024 bytes rounded to the
// nearest whole unit (halves away from zero). 0, or 13 when a reading rounds to 0 units; the
// fields before that one keep their new values.
int32_t MemoryProbe(ProbeContext& ctx);

// One reading in bytes as a memory field stores it; raises 13 when it rounds to 0 units.
int32_t BytesToKB(uint64_t bytes);

}  // namespace palvero::modMemoria
