// Resource identifiers of the Windows program (Palvero.rc).
#pragma once

#define IDI_PALVERO 101  // the window icon, 16 x 16, 256 colours
