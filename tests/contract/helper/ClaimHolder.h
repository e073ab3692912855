// The claim holder's backend (see kClaimHolderName in tests/contract/ContractPlatform.h): each
// backend's test folder defines MakeHolderInstallation() for ClaimHolder.cpp.
#pragma once

#include <memory>

#include "platform/Installation.h"

namespace palvero::contract {

// The backend's Installation as the launcher program builds it.
std::unique_ptr<Installation> MakeHolderInstallation();

}  // namespace palvero::contract
