#include "auxiliary/frmBuscarRuta.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "auxiliary/FakeSearchPathDialog.h"
#include "platform/sim/SimPlatform.h"

namespace palvero {
namespace {

using testing::ChooseDir;
using testing::ChooseDrive;
using testing::ClickCancel;
using testing::ClickOk;
using testing::FakeSearchPathDialog;
using testing::PressCloseBox;
using testing::UserStep;

constexpr const char* kEarlierDir = "c:\\earlier";

class FrmBuscarRutaTest : public ::testing::Test {
 protected:
  FrmBuscarRutaTest() : sim_(temp_.path()) {}

  // The tested paths that the refusal boxes showed; each box must be the refusal exactly.
  std::vector<std::string> RefusedPaths() const {
    std::vector<std::string> paths;
    const std::string prefix = "MySql engine not found in:\r\n";
    for (const sim::Event& box : sim_.Events(sim::Event::Kind::Box)) {
      EXPECT_EQ(box.style, kMbInformation);
      EXPECT_FALSE(box.title.has_value()) << "the box shows the application title";
      EXPECT_EQ(box.text.rfind(prefix, 0), 0u) << box.text;
      paths.push_back(box.text.substr(prefix.size()));
    }
    return paths;
  }

  palvero::testing::TempDir temp_;
  sim::SimPlatform sim_;
  FakeSearchPathDialog ventana_;
  std::string mySqlDir_ = kEarlierDir;
  frmBuscarRuta form_{ventana_, sim_.platform().files, sim_.platform().desktop, mySqlDir_};
};

struct OkCase {
  const char* name;
  std::vector<std::string> files;  // files made before the dialog opens
  std::vector<std::string> folders;
  std::vector<UserStep> user;
  int16_t error;
  std::string mySqlDir;
  bool closed;
  std::vector<std::string> refused;  // tested paths shown by the refusal boxes, in order
};

// clang-format off
const OkCase kOkCases[] = {
    {"DirectoryHoldingTheClientIsAccepted",
     {"c:\\mysql\\bin\\mysql.exe"}, {}, {ChooseDir("c:\\mysql"), ClickOk()},
     0, "c:\\mysql", true, {}},
    {"DirectoryWithoutTheClientIsRefused",
     {"c:\\mysql\\mysql.exe", "c:\\mysql\\bin\\mysqld.exe"}, {}, {ChooseDir("c:\\mysql"), ClickOk()},
     0, kEarlierDir, false, {"c:\\mysql\\bin\\mysql.exe"}},
    {"FolderNamedLikeTheClientIsRefused",
     {}, {"c:\\mysql\\bin\\mysql.exe"}, {ChooseDir("c:\\mysql"), ClickOk()},
     0, kEarlierDir, false, {"c:\\mysql\\bin\\mysql.exe"}},
    // The list shows c:\palvero, which holds bin\mysql.exe, but the box is still empty.
    {"OkRightAfterOpeningTestsTheSuffixAlone",
     {"c:\\palvero\\bin\\mysql.exe"}, {}, {ClickOk()},
     0, kEarlierDir, false, {"\\bin\\mysql.exe"}},
    {"OkRightAfterOpeningFindsTheClientOnTheCurrentDrive",
     {"c:\\bin\\mysql.exe"}, {}, {ClickOk()},
     0, "", true, {}},
    {"DriveRootIsTestedWithADoubledSeparator",
     {}, {}, {ChooseDrive("d:"), ClickOk()},
     0, kEarlierDir, false, {"d:\\\\bin\\mysql.exe"}},
    {"DriveRootHoldingTheClientIsAcceptedAsShown",
     {"d:\\bin\\mysql.exe"}, {}, {ChooseDrive("d:"), ClickOk()},
     0, "d:\\", true, {}},
    {"RefusalsLeaveTheDialogOpenForAnotherChoice",
     {"c:\\mysql\\bin\\mysql.exe"}, {},
     {ChooseDir("c:\\a"), ClickOk(), ChooseDrive("d:"), ClickOk(), ChooseDrive("c:"),
      ChooseDir("c:\\mysql"), ClickOk()},
     0, "c:\\mysql", true, {"c:\\a\\bin\\mysql.exe", "d:\\\\bin\\mysql.exe"}},
    {"CancelAfterRefusalsLeavesTheDirectory",
     {}, {}, {ChooseDir("c:\\a"), ClickOk(), ChooseDir("c:\\b"), ClickOk(), ClickCancel()},
     100, kEarlierDir, true, {"c:\\a\\bin\\mysql.exe", "c:\\b\\bin\\mysql.exe"}},
    {"CloseBoxAfterRefusalLeavesBothValues",
     {}, {}, {ChooseDir("c:\\a"), ClickOk(), PressCloseBox()},
     0, kEarlierDir, true, {"c:\\a\\bin\\mysql.exe"}},
};
// clang-format on

class FrmBuscarRutaOkTest : public FrmBuscarRutaTest,
                            public ::testing::WithParamInterface<OkCase> {};

TEST_P(FrmBuscarRutaOkTest, SearchEndsAsTheUserLeftIt) {
  const OkCase& c = GetParam();
  for (const std::string& f : c.files) sim_.WriteFile(f, "");
  for (const std::string& d : c.folders) std::filesystem::create_directories(sim_.Native(d));
  ventana_.user = c.user;

  form_.Show();

  EXPECT_EQ(form_.Error_Busqueda, c.error);
  EXPECT_EQ(mySqlDir_, c.mySqlDir);
  EXPECT_EQ(ventana_.closed, c.closed);
  EXPECT_LE(ventana_.closeCalls, 1);
  EXPECT_EQ(ventana_.stepsPlayed, c.user.size()) << "the dialog closed before the user was done";
  EXPECT_EQ(RefusedPaths(), c.refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrmBuscarRutaOkTest, ::testing::ValuesIn(kOkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrmBuscarRutaTest, TextBoxFollowsTheDirectoryListOnly) {
  ventana_.driveDirs["d:"] = "d:\\data";
  ventana_.user = {ChooseDrive("d:")};
  form_.Show();
  EXPECT_EQ(ventana_.dirPath, "d:\\data");
  EXPECT_EQ(ventana_.pathText, "d:\\data");

  FakeSearchPathDialog fresh;
  std::string dir;
  frmBuscarRuta opened(fresh, sim_.platform().files, sim_.platform().desktop, dir);
  opened.Show();
  EXPECT_EQ(fresh.pathText, "") << "the list shows " << fresh.dirPath << " but the box stays empty";
}

TEST_F(FrmBuscarRutaTest, CancelClosesFirstAndMarksAfterwards) {
  int16_t atClose = -1;
  ventana_.onClose = [&] { atClose = form_.Error_Busqueda; };
  ventana_.user = {ClickCancel()};
  form_.Show();
  EXPECT_EQ(atClose, 0);
  EXPECT_EQ(form_.Error_Busqueda, 100);
}

TEST_F(FrmBuscarRutaTest, AcceptanceStoresTheDirectoryBeforeClosing) {
  sim_.WriteFile("c:\\mysql\\bin\\mysql.exe", "");
  std::string dirAtClose;
  ventana_.onClose = [&] { dirAtClose = mySqlDir_; };
  ventana_.user = {ChooseDir("c:\\mysql"), ClickOk()};
  form_.Show();
  EXPECT_EQ(dirAtClose, "c:\\mysql");
}

struct CentreCase {
  float screenWidth, screenHeight, width, height;
  float left, top;
};

const CentreCase kCentreCases[] = {
    // 1024 x 768 pixels; the frame adds 120 twips across and 480 down: half twips are kept.
    {15360, 11520, 4935, 3675, 5212.5f, 3922.5f},
    {19200, 14400, 4815, 3195, 7192.5f, 5602.5f},
    // A dialog larger than the screen stands above and left of it.
    {3000, 2000, 4935, 3675, -967.5f, -837.5f},
};

TEST_F(FrmBuscarRutaTest, LoadCentresTheOuterWindowOnTheScreen) {
  for (const CentreCase& c : kCentreCases) {
    FakeSearchPathDialog ventana;
    ventana.screenWidth = c.screenWidth;
    ventana.screenHeight = c.screenHeight;
    ventana.width = c.width;
    ventana.height = c.height;
    std::string dir;
    frmBuscarRuta form(ventana, sim_.platform().files, sim_.platform().desktop, dir);
    form.Show();
    ASSERT_TRUE(ventana.movedTo.has_value());
    EXPECT_FLOAT_EQ(ventana.movedTo->first, c.left) << c.screenWidth << " " << c.width;
    EXPECT_FLOAT_EQ(ventana.movedTo->second, c.top) << c.screenHeight << " " << c.height;
  }
}

}  // namespace
}  // namespace palvero
