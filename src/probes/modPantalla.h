// modPantalla: the colour count probe.
#pragma once

#include <cstdint>
#include <string>

#include "probes/ProbeContext.h"

namespace palvero::modPantalla {

// ColorCount as (2 ^ bits per pixel) ^ planes of the status window's display, in plain decimal
// digits (4294967296 for 32 bits). 0, or the platform's number when there is no device context.
int32_t ColorCountProbe(ProbeContext& ctx);

// The colour count text for a display of the given bits per pixel and planes.
std::string ColorCountText(int32_t bitsPerPixel, int32_t planes);

}  // namespace palvero::modPantalla
