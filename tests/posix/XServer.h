// A display for the cases that open windows: the one DISPLAY names, or else an Xvfb server
// that this test process starts on a free display and stops when it ends.
#pragma once

namespace palvero::posix::testing {

// True when DISPLAY names a display, starting Xvfb first when it named none.
bool EnsureDisplay();

}  // namespace palvero::posix::testing
