// The registry functions on a real backend: types and byte counts as RegQueryValueExA gives
// them, and the errors of missing keys, values and handles.
#include <string>

#include "contract/ContractFixture.h"

namespace palvero::contract {
namespace {

constexpr const char* kKey = "Software\\PalveroContract\\Values";
constexpr uint32_t kAllAccess = 63;

class RegistryContract : public ContractTest {
 protected:
  RegKey Open(const std::string& subKey = kKey) {
    RegKey key = 0;
    EXPECT_EQ(platform().registry.OpenKeyEx(kHkeyCurrentUser, subKey, kAllAccess, key),
              kErrorSuccess);
    return key;
  }
};

struct ValueCase {
  const char* name;
  uint32_t type;
  std::string stored;  // as SetRegistryValue takes it
  uint32_t byteCount;  // as the size query reports it
  std::string read;    // as the data query gives it
};

const ValueCase kValues[] = {
    {"Version", kRegSz, "1.4", 4, std::string("1.4\0", 4)},
    {"Empty", kRegSz, "", 1, std::string("\0", 1)},
    {"Accented", kRegSz, "caf\xC3\xA9", 5, std::string("caf\xC3\xA9\0", 6)},
    {"Expand", kRegExpandSz, "%SystemRoot%\\system32", 22,
     std::string("%SystemRoot%\\system32\0", 22)},
    {"Dword", kRegDword, std::string("\xFF\xFF\xFF\xFF", 4), 4, std::string("\xFF\xFF\xFF\xFF", 4)},
    {"One", kRegDword, std::string("\x01\x00\x00\x00", 4), 4, std::string("\x01\x00\x00\x00", 4)},
    {"Binary", kRegBinary, std::string("\x00\x7F\x80", 3), 3, std::string("\x00\x7F\x80", 3)},
};

TEST_F(RegistryContract, ValuesReportTheirTypeAndByteCountAndReadBackWhole) {
  for (const ValueCase& c : kValues)
    backend_->SetRegistryValue(kHkeyCurrentUser, kKey, c.name, c.type, c.stored);
  RegKey key = Open();
  ASSERT_NE(key, 0u);
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.name);
    uint32_t type = 0, count = 0;
    ASSERT_EQ(platform().registry.QueryValueEx(key, c.name, type, nullptr, count), kErrorSuccess);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(count, c.byteCount);
    std::string data;
    ASSERT_EQ(platform().registry.QueryValueEx(key, c.name, type, &data, count), kErrorSuccess);
    EXPECT_EQ(count, c.byteCount);
    EXPECT_EQ(data.substr(0, c.read.size()), c.read);
  }
  EXPECT_EQ(platform().registry.CloseKey(key), kErrorSuccess);
}

TEST_F(RegistryContract, KeyAndValueNamesMatchRegardlessOfCase) {
  backend_->SetRegistryValue(kHkeyCurrentUser, kKey, "CurrentVersion", kRegSz, "1.3");
  RegKey key = Open("SOFTWARE\\palverocontract\\VALUES");
  ASSERT_NE(key, 0u);
  uint32_t type = 0, count = 0;
  EXPECT_EQ(platform().registry.QueryValueEx(key, "currentversion", type, nullptr, count),
            kErrorSuccess);
  EXPECT_EQ(count, 4u);
  platform().registry.CloseKey(key);
}

TEST_F(RegistryContract, TooSmallABufferAsksForMore) {
  backend_->SetRegistryValue(kHkeyCurrentUser, kKey, "Version", kRegSz, "1.4.2");
  RegKey key = Open();
  uint32_t type = 0, count = 3;
  std::string data;
  EXPECT_EQ(platform().registry.QueryValueEx(key, "Version", type, &data, count), kErrorMoreData);
  platform().registry.CloseKey(key);
}

TEST_F(RegistryContract, MissingKeysValuesAndHandlesGiveTheirErrors) {
  backend_->SetRegistryValue(kHkeyCurrentUser, kKey, "Present", kRegSz, "x");
  RegKey key = 12345;
  EXPECT_EQ(platform().registry.OpenKeyEx(kHkeyCurrentUser, "Software\\PalveroContract\\Absent",
                                          kAllAccess, key),
            kErrorFileNotFound);
  EXPECT_EQ(key, 0u);

  key = Open();
  uint32_t type = 0, count = 0;
  EXPECT_EQ(platform().registry.QueryValueEx(key, "Absent", type, nullptr, count),
            kErrorFileNotFound);
  EXPECT_EQ(platform().registry.CloseKey(key), kErrorSuccess);

  EXPECT_EQ(platform().registry.QueryValueEx(0, "Present", type, nullptr, count),
            kErrorInvalidHandle);
  EXPECT_NE(platform().registry.CloseKey(0), kErrorSuccess);
}

}  // namespace
}  // namespace palvero::contract
