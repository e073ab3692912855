// A status window on the simulated machine, with its start-up stages replaced by doubles and a
// scripted Java side: "java" is the database controller (it leaves dbVerdict in [load] db when
// it ends), "javaw" the application (it sets [load] activated to "1" after activateAfterMs),
// "rundll32" opens pages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "launcher/frmIcono.h"
#include "launcher/modGeneral.h"
#include "platform/sim/SimPlatform.h"
#include "settings/gestionIni.h"

namespace palvero::testing {

using sim::Event;

class LauncherFixture : public ::testing::Test {
 public:
  static constexpr int64_t kControllerMs = 3000;
  static constexpr int64_t kFirstTick = kControllerMs + 5000;  // the first monitor tick


 protected:
  LauncherFixture() {
    general.record.TotalPhysKB = 256 * 1024;
    general.record.Language = "eng";
    general.record.JreStatus = 1;
    sim.SetSetting("load", "lng", "eng");
    form.SetStages({
        [this](int32_t& out) {
          stageCalls.push_back("chain");
          if (duringChain) duringChain();
          out = chainOut;
          return chainCode;
        },
        [this] {
          stageCalls.push_back("reload");
          return reloadCode;
        },
        [this](int32_t& out) {
          stageCalls.push_back("publish");
          publishGotOut = out;
          out = 0;
          std::string zero = "0";
          settings.SettingsAccess("load", "activated", zero, kFalse);
          settings.SettingsAccess("load", "db", zero, kFalse);
          return publishCode;
        },
    });
    sim.AddProgram("java", {.durationMs = kControllerMs, .onExit = [this] {
                              if (dbVerdict) sim.SetSetting("load", "db", *dbVerdict);
                            }});
    sim.AddProgram("javaw", {.durationMs = 3600 * 1000, .onStart = [this] {
                               if (activateAfterMs)
                                 sim.At(sim.Now() + *activateAfterMs, [this] { sim.SetSetting("load", "activated", "1"); });
                             }});
    sim.AddProgram("rundll32", {});
  }

  int Run(int64_t limitMs = 30 * 60 * 1000) { return sim.Run(form, limitMs); }

  std::vector<Event> Starts() const { return sim.Events(Event::Kind::Start); }
  std::vector<Event> Boxes() const { return sim.Events(Event::Kind::Box); }
  std::string TimelineText() const {
    std::string all;
    for (const auto& e : sim.Timeline()) all += sim::ToString(e) + "\n";
    return all;
  }

  TempDir dir;
  sim::SimPlatform sim{dir.path()};
  modGeneral general;
  gestionIni settings{sim.platform()};
  frmIcono form{sim.platform(), general, settings};

  int32_t chainCode = 0, chainOut = 0, reloadCode = 0, publishCode = 0;
  std::optional<int32_t> publishGotOut;
  std::vector<std::string> stageCalls;  // "chain", "reload", "publish" as the sequence called them
  std::function<void()> duringChain;
  std::optional<std::string> dbVerdict = "1";
  std::optional<int64_t> activateAfterMs = 2000;
};

inline const char* const kCannotStartText =
    "Cannot start the application.\r\n"
    "Maybe there's an incompatibility between JRE 1.3 or higher and\r\n"
    "JRE 1.2. To run Miravel you may need to uninstall\r\n"
    " all JRE's and reinstall again Miravel\r\n"
    "Please contact with your System Administrator.";

}  // namespace palvero::testing
