// modHD: the disk serial probe.
#pragma once

#include <cstdint>

#include "probes/ProbeContext.h"

namespace palvero::modHD {

inline constexpr const char* kSystemDriveRoot = "c:\\";

// DiskSerial as the serial number of drive C taken bit for bit (the top bit makes it
// negative); 0 when the volume cannot be asked. Returns 0.
int32_t DiskSerialProbe(ProbeContext& ctx);

}  // namespace palvero::modHD
