// The registry store file of the Linux layer and the Linux sources of its two values.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "TempDir.h"
#include "platform/posix/RegFileRegistry.h"

namespace palvero::posix {
namespace {

TEST(ParseRegistryExport, ReadsRegedit4AsAnsiText) {
  RegistryKeys keys = ParseRegistryExport(
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment]\r\n"
      "\"CurrentVersion\"=\"1.4\"\r\n\"Caf\xE9\"=\"na\xEFve \\\"q\\\" c:\\\\x\"\r\n"
      "\"Exp\"=hex(2):25,41,25,00\r\n\"N\"=dword:ffffffff\r\n@=\"default\"\r\n");
  const auto& key = keys.at("hkey_local_machine\\software\\javasoft\\java runtime environment");
  EXPECT_EQ(key.at("currentversion").type, 1u);
  EXPECT_EQ(key.at("currentversion").data, std::string("1.4\0", 4));
  EXPECT_EQ(key.at("caf\xC3\xA9").data, std::string("na\xC3\xAFve \"q\" c:\\x\0", 16));
  EXPECT_EQ(key.at("exp").type, 2u);
  EXPECT_EQ(key.at("exp").data, std::string("%A%\0", 4));
  EXPECT_EQ(key.at("n").type, 4u);
  EXPECT_EQ(key.at("n").data, std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(key.at("").data, std::string("default\0", 8));
}

TEST(ParseRegistryExport, ReadsVersion5InUtf16WithContinuedLinesAndRemovals) {
  std::string text =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\A]\r\n"
      "\"Path\"=hex(2):25,00,53,00,79,00,73,00,25,00,5c,00,\\\r\n"
      "  78,00,00,00\r\n"
      "\"Gone\"=\"x\"\r\n\"Gone\"=-\r\n"
      "; a comment\r\n"
      "[HKEY_CURRENT_USER\\Software\\A\\Old]\r\n\"v\"=\"1\"\r\n"
      "[-HKEY_CURRENT_USER\\Software\\A\\Old]\r\n"
      "[HKCU\\Software\\B]\r\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  RegistryKeys keys = ParseRegistryExport(utf16);
  const auto& a = keys.at("hkey_current_user\\software\\a");
  EXPECT_EQ(a.at("path").type, 2u);
  EXPECT_EQ(a.at("path").data, std::string("%Sys%\\x\0", 8));
  EXPECT_EQ(a.count("gone"), 0u);
  EXPECT_EQ(keys.count("hkey_current_user\\software\\a\\old"), 0u);
  EXPECT_EQ(keys.at("hkey_current_user\\software\\b").at("q").type, 11u);
}

// The store's lines that cannot be read are passed over, whatever bytes they hold; the lines
// around them still count.
TEST(ParseRegistryExport, PassesOverALineItCannotRead) {
  const std::string kCases[] = {
      // hex( with a stray byte whose lower-case form is longer than the byte itself
      "Windows Registry Editor Version 5.00\n[a]\n@=hex(\x80):\n",
      "Windows Registry Editor Version 5.00\n[a]\n@=HEX(\xC3):41,00\n",
      "Windows Registry Editor Version 5.00\n[a]\n@=hex(zz):41\n",
      "Windows Registry Editor Version 5.00\n[a]\n@=hex:4z\n",
      "Windows Registry Editor Version 5.00\n[a]\n@=dword:\xA5\xA5\n",
  };
  for (const std::string& store : kCases) {
    RegistryKeys keys;
    ASSERT_NO_THROW(keys = ParseRegistryExport(store + "\"ok\"=\"1\"\n")) << store;
    ASSERT_EQ(keys.count("a"), 1u) << store;
    EXPECT_EQ(keys.at("a").count(""), 0u) << store;
    EXPECT_EQ(keys.at("a").at("ok").data, std::string("1\0", 2)) << store;
  }
  // The input that stopped the launcher, byte for byte.
  ASSERT_NO_THROW(ParseRegistryExport(
      "Windows Registry Editor Version 5.00\n[a]\n@=hex(\x80):"));
  // Upper-case type words still read.
  RegistryKeys keys = ParseRegistryExport(
      "Windows Registry Editor Version 5.00\n[a]\n\"n\"=DWORD:0000002A\n\"b\"=HEX(3):01,FF\n");
  EXPECT_EQ(keys.at("a").at("n").data, std::string("\x2A\0\0\0", 4));
  EXPECT_EQ(keys.at("a").at("b").data, "\x01\xFF");
}

TEST(ParseRegistryExport, AFileWithoutTheHeaderIsNoStore) {
  EXPECT_TRUE(ParseRegistryExport("[HKEY_CURRENT_USER\\X]\r\n\"a\"=\"b\"\r\n").empty());
  EXPECT_TRUE(ParseRegistryExport("").empty());
}

struct ProxyCase {
  std::map<std::string, std::string> variables;
  std::optional<std::string> proxyServer;
};

const ProxyCase kProxies[] = {
    {{}, std::nullopt},
    {{{"http_proxy", "http://10.0.0.1:8080/"}}, "http=10.0.0.1:8080"},
    {{{"HTTP_PROXY", "http://proxy:3128"}, {"HTTPS_PROXY", "http://proxy:3129"}},
     "http=proxy:3128;https=proxy:3129"},
    {{{"http_proxy", "http://user:secret@gateway:3128"}}, "http=gateway:3128"},
    {{{"http_proxy", "lower:1"}, {"HTTP_PROXY", "upper:2"}}, "http=lower:1"},
    {{{"all_proxy", "socks5://10.0.0.2:1081"}, {"ftp_proxy", "ftp://f:21"}},
     "ftp=f:21;socks=10.0.0.2:1081"},
    {{{"ALL_PROXY", "http://not-socks:80"}}, std::nullopt},
    // Windows' own settings always hold a port: an address without one gets its scheme's.
    {{{"http_proxy", "http://gw"}, {"https_proxy", "http://gw:3128"}}, "http=gw:80;https=gw:3128"},
    {{{"https_proxy", "https://secure.example/"}}, "https=secure.example:443"},
    {{{"all_proxy", "socks5h://user:pw@s"}}, "socks=s:1080"},
    {{{"http_proxy", "gw"}, {"ftp_proxy", "gw:"}}, "http=gw:80;ftp=gw:80"},
    {{{"http_proxy", "http://[::1]"}, {"https_proxy", "http://[fe80::1]:8443"}},
     "http=[::1]:80;https=[fe80::1]:8443"},
};

TEST(ProxyServerFromVariables, WritesTheWindowsPerProtocolList) {
  for (const ProxyCase& c : kProxies) {
    auto lookup = [&](const char* name) -> const char* {
      auto it = c.variables.find(name);
      return it == c.variables.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(ProxyServerFromVariables(lookup), c.proxyServer);
  }
}

TEST(CurrentVersionFromRelease, GivesTheFamilyOrTheFeatureRelease) {
  EXPECT_EQ(CurrentVersionFromRelease("IMPLEMENTOR=\"X\"\nJAVA_VERSION=\"17.0.15\"\n"), "17");
  EXPECT_EQ(CurrentVersionFromRelease("JAVA_VERSION=\"1.8.0_402\"\r\n"), "1.8");
  EXPECT_EQ(CurrentVersionFromRelease("JAVA_VERSION=\"21\"\n"), "21");
  EXPECT_EQ(CurrentVersionFromRelease("OS_NAME=\"Linux\"\n"), std::nullopt);
}

class RegFileRegistryTest : public ::testing::Test {
 protected:
  void Store(const std::string& text) {
    std::ofstream(temp_.path() / "registry.reg", std::ios::binary) << text;
  }
  RegFileRegistry Registry(RegistrySources sources = {}) {
    return RegFileRegistry((temp_.path() / "registry.reg").string(), std::move(sources));
  }
  static std::string Read(RegFileRegistry& registry, RegKey root, const std::string& subKey,
                          const std::string& name) {
    RegKey key = 0;
    if (registry.OpenKeyEx(root, subKey, 63, key) != 0) return "<no key>";
    uint32_t type = 0, count = 0;
    std::string data;
    if (registry.QueryValueEx(key, name, type, nullptr, count) != 0 ||
        registry.QueryValueEx(key, name, type, &data, count) != 0)
      data = "<no value>";
    registry.CloseKey(key);
    return data;
  }
  palvero::testing::TempDir temp_;
};

constexpr const char* kInternet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
constexpr const char* kJava = "SOFTWARE\\JavaSoft\\Java Runtime Environment";

TEST_F(RegFileRegistryTest, TheStoreAnswersBeforeTheLinuxSources) {
  Store(
      "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment]\n"
      "\"CurrentVersion\"=\"1.2\"\n");
  RegistrySources sources{[] { return std::optional<std::string>("http=p:1"); },
                          [] { return std::optional<std::string>("17"); }};
  RegFileRegistry registry = Registry(sources);
  EXPECT_EQ(Read(registry, kHkeyLocalMachine, kJava, "CurrentVersion"), std::string("1.2\0", 4));
  EXPECT_EQ(Read(registry, kHkeyCurrentUser, kInternet, "ProxyServer"),
            std::string("http=p:1\0", 9));
}

TEST_F(RegFileRegistryTest, WithoutStoreOrSourceTheInternetKeyIsThereAndTheJavaKeyIsNot) {
  RegFileRegistry registry = Registry(
      {[] { return std::optional<std::string>(); }, [] { return std::optional<std::string>(); }});
  EXPECT_EQ(Read(registry, kHkeyCurrentUser, kInternet, "ProxyServer"), "<no value>");
  EXPECT_EQ(Read(registry, kHkeyLocalMachine, kJava, "CurrentVersion"), "<no key>");
  EXPECT_EQ(Read(registry, kHkeyLocalMachine, "SOFTWARE\\JavaSoft", "x"), "<no key>");
  RegistrySources java{{}, [] { return std::optional<std::string>("17"); }};
  RegFileRegistry withJava = Registry(java);
  EXPECT_EQ(Read(withJava, kHkeyLocalMachine, "software\\javasoft", "x"), "<no value>");
  EXPECT_EQ(Read(withJava, kHkeyLocalMachine, kJava, "CurrentVersion"), std::string("17\0", 3));
}

TEST_F(RegFileRegistryTest, AnOpenKeyKeepsWhatItHeldAndAnEditShowsAtTheNextOpen) {
  Store("REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=\"old\"\n");
  RegFileRegistry registry = Registry();
  RegKey key = 0;
  ASSERT_EQ(registry.OpenKeyEx(kHkeyUsers, "K", 63, key), 0);
  Store("REGEDIT4\n[HKEY_USERS\\K]\n\"v\"=\"new\"\n");
  uint32_t type = 0, count = 16;
  std::string data;
  ASSERT_EQ(registry.QueryValueEx(key, "v", type, &data, count), 0);
  EXPECT_EQ(data, std::string("old\0", 4));
  EXPECT_EQ(Read(registry, kHkeyUsers, "K", "v"), std::string("new\0", 4));
  RegKey sub = 0;
  EXPECT_EQ(registry.OpenKeyEx(key, "", 63, sub), 0);  // an open key is a root as well
  EXPECT_EQ(registry.CloseKey(key), 0);
  EXPECT_EQ(registry.CloseKey(key), kErrorInvalidHandle);
  EXPECT_EQ(registry.CloseKey(kHkeyLocalMachine), 0);
}

}  // namespace
}  // namespace palvero::posix
