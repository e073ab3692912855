// The claim holder's backend on Linux: the installation claim as the launcher program makes
// it, on the drive map of the contract cases (the default one).
#include "contract/helper/ClaimHolder.h"
#include "platform/posix/PosixInstallation.h"

namespace palvero::contract {

std::unique_ptr<Installation> MakeHolderInstallation() {
  return std::make_unique<posix::PosixInstallation>(PathMap());
}

}  // namespace palvero::contract
