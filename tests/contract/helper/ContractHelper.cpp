// The helper program of the contract cases (see tests/contract/ContractPlatform.h):
//     contract_helper <ms> [<report> [<argument>...]]
// Standard C++ only, so that every backend builds it unchanged.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
  if (argc < 3) return 0;
  std::filesystem::path report = argv[2];
  std::filesystem::path partial = report;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    for (int i = 3; i < argc; ++i) {
      if (i > 3) out << '\n';
      out << argv[i];
    }
    if (!out) return 1;
  }
  std::error_code error;
  std::filesystem::rename(partial, report, error);
  return error ? 1 : 0;
}
