// Stand-in for rundll32.exe in the end-to-end tests: it records its command line (the page the
// launcher asked the browser to open) and ends. Placed in the launcher's folder, it comes first
// in the system's search for "rundll32".
#include "StandInLog.h"

int main() {
  standin::AppendToLog("rundll32");
  return 0;
}
