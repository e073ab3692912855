// The registry layer under the registry value reader: the predefined keys by their 32-bit
// numbers, texts through the ANSI code page, and the reader's results on the real registry.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/mdlRegistro.h"
#include "platform/win32/Win32Registry.h"
#include "win32/Win32TestSupport.h"

namespace palvero::win32 {
namespace {

const char* const kKey = "Software\\PalveroWin32Tests";

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { test::DeleteRegistryTree(kHkeyCurrentUser, kKey); }
  void TearDown() override { test::DeleteRegistryTree(kHkeyCurrentUser, kKey); }
  Win32Registry registry_;
};

TEST_F(RegistryTest, PredefinedKeysAreNamedByTheirThirtyTwoBitNumbers) {
  // Keys every Windows (and Wine) has, under the roots the probes ask.
  struct Case {
    RegKey root;
    const char* subKey;
  };
  const Case kCases[] = {
      {kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"},
      {kHkeyCurrentUser, "Software"},
      {kHkeyClassesRoot, "CLSID"},
      {kHkeyUsers, ".DEFAULT"},
  };
  for (const Case& c : kCases) {
    RegKey key = 0;
    EXPECT_EQ(registry_.OpenKeyEx(c.root, c.subKey, kRegistryAccessMask, key), 0) << c.subKey;
    EXPECT_NE(key, 0u);
    EXPECT_EQ(registry_.CloseKey(key), 0);
  }
}

TEST_F(RegistryTest, ATextCountsOneBytePerAnsiCharacterAndComesBackAsProgramText) {
  if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is " << GetACP();
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Path", kRegSz, "c:\\Programaci\xC3\xB3n");
  RegKey key = 0;
  ASSERT_EQ(registry_.OpenKeyEx(kHkeyCurrentUser, kKey, kRegistryAccessMask, key), 0);
  uint32_t type = 0, count = 0;
  ASSERT_EQ(registry_.QueryValueEx(key, "Path", type, nullptr, count), 0);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(count, 16u);  // 15 characters and the terminating zero
  std::string data;
  ASSERT_EQ(registry_.QueryValueEx(key, "Path", type, &data, count), 0);
  EXPECT_EQ(data, std::string("c:\\Programaci\xC3\xB3n\0", 17));
  registry_.CloseKey(key);
}

// What the reader the probes use gets from the real registry.
TEST_F(RegistryTest, TheReaderGetsTextsNumbersAndNothingElse) {
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "CurrentVersion", kRegSz, "1.4");
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Empty", kRegSz, "");
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Expand", kRegExpandSz, "%SystemRoot%\\system32");
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Dword", kRegDword,
                         std::string("\xFF\xFF\xFF\xFF", 4));
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Binary", kRegBinary, std::string("\x01\x02", 2));
  test::SetRegistryValue(kHkeyCurrentUser, kKey, "Multi", kRegMultiSz, std::string("a\0b\0\0", 5));
  struct Case {
    const char* name;
    RegistryValue expected;
  };
  const Case kCases[] = {
      {"CurrentVersion", RegistryValue::Text("1.4")},
      {"Empty", RegistryValue::Text("")},
      {"Expand", RegistryValue::Text("%SystemRoot%\\system32")},
      {"Dword", RegistryValue::Number(-1)},
      {"Binary", RegistryValue()},
      {"Multi", RegistryValue()},
      {"Missing", RegistryValue()},
  };
  mdlRegistro reader(registry_);
  for (const Case& c : kCases)
    EXPECT_EQ(reader.GetRegistryValue(kHkeyCurrentUser, kKey, c.name), c.expected) << c.name;
  EXPECT_EQ(reader.GetRegistryValue(kHkeyCurrentUser, "Software\\PalveroNoSuchKey", "x"),
            RegistryValue());
}

}  // namespace
}  // namespace palvero::win32
