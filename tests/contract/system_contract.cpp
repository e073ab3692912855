// System facts on a real backend.
#include <string>

#include "contract/ContractFixture.h"

namespace palvero::contract {
namespace {

class SystemContract : public ContractTest {};

TEST_F(SystemContract, TheProgramDirectoryHoldsTheRunningProgramsHelper) {
  std::string dir = platform().system.ProgramDirectory();
  ASSERT_GE(dir.size(), 3u);
  EXPECT_EQ(dir[1], ':');
  EXPECT_TRUE(dir.size() == 3 || dir.back() != '\\') << dir;
  EXPECT_TRUE(platform().files.FolderExists(dir)) << dir;
  std::string helper = dir + (dir.back() == '\\' ? "" : "\\") + kHelperName;
  EXPECT_TRUE(platform().files.FileExists(helper) || platform().files.FileExists(helper + ".exe"))
      << helper;
}

TEST_F(SystemContract, TheSystemAndWindowsDirectoriesExistAndNestAsOnWindows) {
  std::string windows = platform().system.WindowsDirectory();
  std::string system = platform().system.SystemDirectory();
  ASSERT_FALSE(windows.empty());
  ASSERT_FALSE(system.empty());
  EXPECT_TRUE(platform().files.FolderExists(windows)) << windows;
  EXPECT_TRUE(platform().files.FolderExists(system)) << system;
  EXPECT_EQ(system.find(windows), 0u) << system << " is not below " << windows;
}

TEST_F(SystemContract, MemoryFiguresAreConsistent) {
  MemoryStatus m = platform().system.GlobalMemoryStatus();
  EXPECT_GT(m.totalPhys, 16u * 1024 * 1024);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_GT(m.totalVirtual, 0u);
  EXPECT_LE(m.availVirtual, m.totalVirtual);
}

TEST_F(SystemContract, DriveCHasASerialAndAMissingDriveHasNone) {
  uint32_t serial = platform().system.VolumeSerialNumber("c:\\");
  EXPECT_NE(serial, 0u);
  EXPECT_EQ(platform().system.VolumeSerialNumber("c:\\"), serial);
  EXPECT_EQ(platform().system.VolumeSerialNumber("q:\\"), 0u);
}

TEST_F(SystemContract, TheDecimalSeparatorIsTheUsersOne) {
  // "[load] activated" is read with it: "-1,0" must be minus one for a user who writes so.
  if (!backend_->UseDecimalComma()) GTEST_SKIP() << "this backend cannot change the number format";
  EXPECT_EQ(platform().system.DecimalSeparator(), ",");
}

}  // namespace
}  // namespace palvero::contract
