// The launcher program on a given platform: builds the shared state and the status window with
// its real start-up stages and runs it. A platform layer's main() calls this.
#pragma once

#include "platform/Platform.h"

namespace palvero {

int RunLauncher(Platform& platform);

}  // namespace palvero
