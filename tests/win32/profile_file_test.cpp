// The profile functions behind the settings file: what reaches the file is ANSI text, and what
// another Windows program wrote in ANSI comes back as the program's own text.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/AnsiText.h"
#include "platform/win32/Win32ProfileFile.h"
#include "win32/Win32TestSupport.h"

namespace palvero::win32 {
namespace {

class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP();
    folder_ = test::NewTempFolder(L"profile");
    native_ = folder_ / L"Palvero.ini";
    path_ = Narrow(native_.wstring());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Bytes() {
    std::ifstream in(native_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void Write(const std::string& bytes) { std::ofstream(native_, std::ios::binary) << bytes; }

  Win32ProfileFile profile_;
  std::filesystem::path folder_, native_;
  std::string path_;
};

TEST_F(ProfileFileTest, AValueIsStoredInTheAnsiCodePage) {
  ASSERT_EQ(profile_.WriteString("register", "mysql", "d:\\Programaci\xC3\xB3n\\mysql", path_), 1);
  EXPECT_NE(Bytes().find("mysql=d:\\Programaci\xF3n\\mysql"), std::string::npos) << Bytes();
  EXPECT_EQ(profile_.GetString("register", "mysql", "", 255, path_),
            "d:\\Programaci\xC3\xB3n\\mysql");
}

TEST_F(ProfileFileTest, AnsiWrittenByAnotherProgramReadsAsTheProgramsText) {
  Write("[load]\r\nlng=espa\xF1ol\r\n[secci\xF3n]\r\nclave=\xB4\r\n");
  EXPECT_EQ(profile_.GetString("load", "lng", "", 255, path_), "espa\xC3\xB1ol");
  EXPECT_EQ(profile_.GetString("secci\xC3\xB3n", "clave", "", 255, path_), "\xC2\xB4");
}

TEST_F(ProfileFileTest, TheCapacityCountsCharactersNotUtf8Bytes) {
  Write("[os]\r\nwindir=\xE9\xE9\xE9\xE9\xE9\xE9\r\n");
  EXPECT_EQ(profile_.GetString("os", "windir", "", 5, path_), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST_F(ProfileFileTest, AFolderWithANonAnsiNameIsUsedThroughItsAnsiForm) {
  // A path the code page cannot spell reaches the "A" call as question marks, as on Windows.
  const std::wstring folder = (folder_ / L"\x0416").wstring();
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_NE(profile_.WriteString("load", "db", "1", Narrow(folder) + "\\Palvero.ini"), 1);
}

}  // namespace
}  // namespace palvero::win32
