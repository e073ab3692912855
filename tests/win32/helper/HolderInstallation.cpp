// The claim holder's backend on Win32: the installation claim as Palvero.exe makes it.
#include "contract/helper/ClaimHolder.h"
#include "platform/win32/Win32Installation.h"

namespace palvero::contract {

std::unique_ptr<Installation> MakeHolderInstallation() {
  return std::make_unique<win32::Win32Installation>();
}

}  // namespace palvero::contract
