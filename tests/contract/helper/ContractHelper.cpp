// The helper program of the contract cases (see tests/contract/ContractPlatform.h):
//     contract_helper <ms>[:<code>] [<report> [<argument>...]]
// Standard C++ only, so that every backend builds it unchanged.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[1])));
  const char* colon = std::strchr(argv[1], ':');
  const int code = colon ? std::atoi(colon + 1) : 0;
  if (argc < 3) return code;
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
  return error ? 1 : code;
}
