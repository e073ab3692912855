// Palvero.exe: a GUI-subsystem program that builds the Win32 platform and runs the launcher on
// it. It takes no command-line arguments.
#include <windows.h>

#include <exception>

#include "launcher/Program.h"
#include "platform/win32/Win32Platform.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
  try {
    palvero::win32::Win32Platform machine({}, palvero::win32::Win32Trace::TargetFromEnvironment());
    return palvero::RunLauncher(machine.platform());
  } catch (const std::exception&) {
    // Nothing is left to tell the user with: the launcher shows its own failures.
    return 1;
  }
}
