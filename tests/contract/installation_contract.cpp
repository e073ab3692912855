// One launcher per installation folder, on a real backend: the claim, seen from this process
// and from another one, and let go when its holder ends.
#include <chrono>
#include <string>
#include <thread>

#include "contract/ContractFixture.h"

namespace palvero::contract {
namespace {

class InstallationContract : public ContractTest {
 protected:
  Installation& installation() { return platform().installation; }

  // Starts the claim holder on folder; gives its process id once it has reported, and what it
  // reported.
  std::pair<uint32_t, std::string> StartHolder(const std::string& folder, int ms) {
    const std::string report = At("holder-" + std::to_string(++holders_) + ".txt");
    uint32_t pid = platform().processes.Start(
        backend_->ClaimHolderCommandLine(folder, backend_->ToHelperPath(report), ms), kSwHide);
    for (int i = 0; i < 400 && !platform().files.FileExists(report); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return {pid, platform().files.FileExists(report) ? ReadText(report) : "<no report>"};
  }

  std::string Folder(const std::string& name) {
    const std::string folder = At(name);
    platform().files.CreateFolder(folder);
    return folder;
  }

  int holders_ = 0;
};

TEST_F(InstallationContract, ASecondClaimOfTheSameFolderIsRefusedHoweverItIsNamed) {
  const std::string folder = Folder("app");
  Folder("app\\sub");
  ASSERT_TRUE(installation().ClaimInstallation(folder));
  for (const std::string& name : {folder, folder + "\\", folder + "\\sub\\..",
                                  backend_->AnotherNameOf(folder)})
    EXPECT_FALSE(installation().ClaimInstallation(name)) << name;
}

TEST_F(InstallationContract, ClaimsOfOtherFoldersDoNotMeet) {
  const std::string folder = Folder("app");
  for (const std::string& other : {folder, Folder("app\\sub"), Folder("app2"), Folder("ap")})
    EXPECT_TRUE(installation().ClaimInstallation(other)) << other;
}

TEST_F(InstallationContract, AnotherProcessFindsTheClaimOfThisOne) {
  const std::string folder = Folder("app");
  ASSERT_TRUE(installation().ClaimInstallation(folder));
  auto [pid, report] = StartHolder(folder, 0);
  platform().processes.WaitForExit(pid);
  EXPECT_EQ(report, "refused");
  EXPECT_EQ(StartHolder(Folder("other"), 0).second, "claimed");
}

struct HolderEnd {
  const char* name;
  bool killed;
};

class ClaimHolderEnds : public InstallationContract,
                        public ::testing::WithParamInterface<HolderEnd> {};

TEST_P(ClaimHolderEnds, LetsTheClaimGo) {
  const std::string folder = Folder("app");
  auto [pid, report] = StartHolder(folder, GetParam().killed ? 60000 : 1000);
  ASSERT_EQ(report, "claimed");
  EXPECT_FALSE(installation().ClaimInstallation(folder));
  // The holder has no window to bring forward.
  EXPECT_FALSE(installation().ShowRunningLauncher(folder));
  if (GetParam().killed) backend_->Kill(pid);
  platform().processes.WaitForExit(pid);
  EXPECT_TRUE(installation().ClaimInstallation(folder));
}

INSTANTIATE_TEST_SUITE_P(Holder, ClaimHolderEnds,
                         ::testing::Values(HolderEnd{"EndingByItself", false},
                                           HolderEnd{"Killed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The controller and the application outlive the launcher; they must not keep its claim.
TEST_F(InstallationContract, AProgramStartedByTheHolderDoesNotKeepTheClaim) {
  const std::string folder = Folder("app");
  std::unique_ptr<Installation> launcher = backend_->NewInstallation();
  ASSERT_TRUE(launcher->ClaimInstallation(folder));
  const uint32_t pid = platform().processes.Start(backend_->HelperCommandLine(60000), kSwHide);
  launcher.reset();
  EXPECT_TRUE(installation().ClaimInstallation(folder));
  backend_->Kill(pid);
  platform().processes.WaitForExit(pid);
}

TEST_F(InstallationContract, NoLauncherHoldsAnUnclaimedFolder) {
  EXPECT_FALSE(installation().ShowRunningLauncher(Folder("app")));
}

}  // namespace
}  // namespace palvero::contract
