// The claim holder of the contract cases (see kClaimHolderName in ContractPlatform.h):
//     contract_claim_holder <folder> <report> <ms>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "contract/helper/ClaimHolder.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::unique_ptr<palvero::Installation> installation = palvero::contract::MakeHolderInstallation();
  const bool claimed = installation->ClaimInstallation(argv[1]);
  std::filesystem::path report = argv[2];
  std::filesystem::path partial = report;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << (claimed ? "claimed" : "refused");
    if (!out) return 1;
  }
  std::error_code error;
  std::filesystem::rename(partial, report, error);
  if (error) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[3])));
  return 0;
}
