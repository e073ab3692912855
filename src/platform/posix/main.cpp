// The launcher on Linux: the Linux platform from the environment, and the launcher on it.
#include "launcher/Program.h"
#include "platform/posix/PosixPlatform.h"

int main() {
  palvero::posix::PosixPlatform platform(palvero::posix::PosixOptions::FromEnvironment());
  return palvero::RunLauncher(platform.platform());
}
