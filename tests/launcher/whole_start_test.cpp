// Whole starts of the launcher with every real stage on the simulated machine.
#include <gtest/gtest.h>

#include <string>

#include "TempDir.h"
#include "launcher/Program.h"
#include "platform/sim/SimPlatform.h"

namespace palvero::testing {
namespace {

using sim::Event;

class WholeStart : public ::testing::Test {
 protected:
  static constexpr int64_t kJavaTestMs = 200;
  static constexpr int64_t kControllerMs = 3000;

  WholeStart() {
    sim.SetSetting("load", "lng", "eng");
    sim.SetRegistryText(kHkeyLocalMachine, "SOFTWARE\\JavaSoft\\Java Runtime Environment", "CurrentVersion", "1.4");
    sim.WriteFile("c:\\mysql\\bin\\mysqld.exe", "server");
    sim.WriteFile("c:\\palvero\\bin\\java.exe", "private java");
    sim.WriteFile("c:\\palvero\\bin\\javaw.exe", "private javaw");
    sim.SetDeviceCaps(1280, 1024, 32, 1);
    sim.SetMemory({512ull << 20, 300ull << 20, 2147352576ull, 2000000000ull});
    sim.AddProgram("java", {.durationMs = kJavaTestMs, .onExit = [this] {
                              if (lastJava.find("ctrlMySql") != std::string::npos) sim.SetSetting("load", "db", db);
                            },
                            .onCommandLine = [this](const std::string& line) { lastJava = line; }});
    sim.AddProgram("javaw", {.durationMs = 3600000, .onStart = [this] {
                               sim.At(sim.Now() + 1000, [this] { sim.SetSetting("load", "activated", "1"); });
                             }});
    sim.AddProgram("rundll32", {});
  }

  std::string Key(const std::string& section, const std::string& key) {
    return sim.Setting(section, key).value_or("<missing>");
  }

  TempDir dir;
  sim::SimPlatform sim{dir.path()};
  std::string lastJava;
  std::string db = "1";
};

TEST_F(WholeStart, GoodStartPublishesTheMachineAndEndsWhenTheApplicationIsUp) {
  Launcher launcher(sim.platform());
  ASSERT_EQ(sim.Run(launcher.form()), 0);

  auto starts = sim.Events(Event::Kind::Start);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].text, "java");
  EXPECT_TRUE(starts[0].waited);
  EXPECT_EQ(starts[1].text, "java -cp palvero.jar quenlo.common.ctrldb.ctrlMySql //localhost/mysql > c:\\palvero\\sql.log");
  EXPECT_EQ(starts[1].at, kJavaTestMs);
  EXPECT_EQ(starts[2].text, "javaw -Xmx512m -jar palvero.jar -g");
  const int64_t firstTick = kJavaTestMs + kJavaTestMs + 5000;
  EXPECT_EQ(starts[2].at, firstTick);
  EXPECT_EQ(sim.EndedAt(), firstTick + 5000);
  EXPECT_TRUE(sim.Events(Event::Kind::Box).empty());

  // What the Java side finds in the settings file.
  EXPECT_EQ(Key("register", "java"), "1");
  EXPECT_EQ(Key("register", "mysql"), "c:\\mysql");
  EXPECT_EQ(Key("register", "service"), "0");
  EXPECT_EQ(Key("register", "exist_bin"), "1");
  EXPECT_EQ(Key("os", "winos"), "winnt");
  EXPECT_EQ(Key("os", "windir"), "c:\\winnt");
  EXPECT_EQ(Key("os", "systemdir"), "c:\\winnt\\system32");
  EXPECT_EQ(Key("memory", "totmem"), "524288");
  EXPECT_EQ(Key("memory", "avimem"), "307200");
  EXPECT_EQ(Key("resolution", "resx"), "1280");
  EXPECT_EQ(Key("resolution", "resy"), "1024");
  EXPECT_EQ(Key("load", "colors"), "4294967296");
  EXPECT_EQ(Key("connection", "http_host"), "0");
  EXPECT_EQ(Key("net", "httpport"), "0");
  // The serial keeps its sign place in the file (a reader trims it away).
  EXPECT_NE(sim.ReadFile(sim.SettingsPath()).find("numhd= 305441741"), std::string::npos);
  EXPECT_EQ(Key("load", "db"), "1");
  EXPECT_EQ(Key("load", "activated"), "1");
  EXPECT_EQ(Key("load", "lng"), "eng");

  // The system directory now holds the private runtime's executables.
  EXPECT_EQ(sim.ReadFile("c:\\winnt\\system32\\java.exe"), "private java");
  EXPECT_EQ(sim.ReadFile("c:\\winnt\\system32\\javaw.exe"), "private javaw");
}

TEST_F(WholeStart, MissingSettingsFileEndsWithThePrivilegesMessage) {
  std::filesystem::remove(sim.Native(sim.SettingsPath()));
  Launcher launcher(sim.platform());
  ASSERT_EQ(sim.Run(launcher.form()), 0);
  auto boxes = sim.Events(Event::Kind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "You don\u00B4t have enough privileges to run application.\r\nPlease contact your system administrator.");
  EXPECT_EQ(boxes[0].style, kMbInformation);
  EXPECT_FALSE(sim.Exists(sim.SettingsPath()));  // the launcher does not create it
}

TEST_F(WholeStart, JavaThatCannotStartStopsTheChainWithItsMessage) {
  sim::SimPlatform bare(dir.path() / "bare");
  bare.SetSetting("load", "lng", "eng");
  Launcher launcher(bare.platform());
  ASSERT_EQ(bare.Run(launcher.form()), 0);
  auto boxes = bare.Events(Event::Kind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Cannot detect the java runtime in your PC. Please download and install it\r\nfrom www.java.com.");
  EXPECT_FALSE(bare.Setting("load", "db").has_value());  // nothing was published
}

TEST_F(WholeStart, DatabaseDownExplainsOpensTheFaqAndEnds) {
  db = "0";
  Launcher launcher(sim.platform());
  ASSERT_EQ(sim.Run(launcher.form()), 0);
  auto boxes = sim.Events(Event::Kind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 30), "Cannot start the application.\r");
  auto starts = sim.Events(Event::Kind::Start);
  EXPECT_EQ(starts.back().text,
            "rundll32 url.dll,FileProtocolHandler https://www.palvero.example/quenlo/faq/en/index.html");
}

}  // namespace
}  // namespace palvero::testing
