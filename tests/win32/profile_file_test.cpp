// The profile functions behind the settings file: the file's path reaches Windows whole, what
// reaches the file is ANSI text (a new file is made in ANSI too), and what another Windows
// program wrote in ANSI comes back as the program's own text.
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

// The file's path reaches Windows whole: a folder that the code page cannot spell holds the
// file written and read, and no other file is made.
TEST_F(ProfileFileTest, AFolderNamedOutsideTheCodePageHoldsTheFile) {
  const std::filesystem::path folder =
      folder_ / L"U\u017Cytkownicy" / L"\u0141\u00F3d\u017A \u6771\u4EAC \uFF02\uFF3C";
  std::filesystem::create_directories(folder);
  const std::string path = Narrow((folder / L"Palvero.ini").wstring());
  ASSERT_EQ(profile_.WriteString("load", "db", "1", path), 1);
  EXPECT_EQ(profile_.GetString("load", "db", "", 255, path), "1");
  EXPECT_TRUE(std::filesystem::exists(folder / L"Palvero.ini"));
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

// A character that the code page lacks is written as "?", never as a look-alike; what the code
// page holds is written as it is.
TEST_F(ProfileFileTest, ACharacterTheCodePageLacksIsWrittenAsAQuestionMark) {
  struct Case {
    const char* value;
    std::string stored;
  };
  const Case kCases[] = {
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "?\xF3\x64?"},  // "\u0141\u00F3d\u017A"
      {"8\xE2\x88\x9E", "8?"},                         // U+221E, not "8"
      {"a\xEF\xBC\x82\xEF\xBC\xBC", "a??"},            // U+FF02 and U+FF3C, not '"' and '\\'
      {"\xE2\x82\xAC \xC3\xA9", "\x80 \xE9"},          // held by the code page
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(profile_.WriteString("net", "value", c.value, path_), 1);
    EXPECT_NE(Bytes().find("value=" + c.stored + "\r\n"), std::string::npos) << Bytes();
  }
}

}  // namespace
}  // namespace palvero::win32
