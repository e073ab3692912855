// The trace written around a platform layer's desktop and processes, over the simulated machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/Failure.h"
#include "platform/TracedPlatform.h"
#include "platform/sim/SimPlatform.h"

namespace palvero {
namespace {

class RecordingTrace final : public TraceSink {
 public:
  bool on() const override { return on_; }
  void Line(std::string_view kind, std::string_view details) override {
    if (on_) lines.push_back(std::string(kind) + " " + std::string(details));
  }
  bool on_ = true;
  std::vector<std::string> lines;
};

// A status window's events that do a little of everything the launcher does.
class Window final : public StatusWindowEvents {
 public:
  explicit Window(Desktop& desktop) : desktop_(desktop) {}
  void OnLoad() override {}
  void OnActivate() override {
    desktop_.statusWindow().SetCaption(LabelId::Version, "Version 1.03.01");
    desktop_.statusWindow().SetCaption(LabelId::Loading, "LOADING ...");  // as shown at creation
    desktop_.statusWindow().SetCaption(LabelId::Loading, "LOADING .");
    desktop_.statusWindow().EnableTimer(TimerId::Apagado, true);
  }
  bool OnCloseRequest() override { return false; }
  void OnTimer(TimerId timer) override {
    if (timer != TimerId::Apagado || ++ticks_ == 1) return;
    desktop_.ShowMessage("two\r\nlines", kMbInformation);
    desktop_.EndProgram();
  }

 private:
  Desktop& desktop_;
  int ticks_ = 0;
};

class TracedPlatformTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  sim::SimPlatform sim{dir.path()};
  RecordingTrace trace;
  TracedDesktop desktop{sim.platform().desktop, trace};
  TracedProcesses processes{sim.platform().processes, trace};
};

TEST_F(TracedPlatformTest, WritesTheLinuxLayersLinesAroundTheDesktop) {
  Window window(desktop);
  sim.CloseRequestAt(100);
  // The close request goes to the events the inner desktop was handed: the traced ones.
  desktop.Run(window);
  ASSERT_TRUE(sim.EndedAt().has_value());
  std::vector<std::string> expected = {
      "load ",
      "activate ",
      "caption lblVersion Version 1.03.01",
      "caption lblLoading LOADING .",  // "LOADING ..." was shown already
      "close-request refused",
      "tick tmrApagado",
      "tick tmrApagado",
      "box 64 Execute_Palvero | two\r\nlines",
      "box-closed Execute_Palvero",
      "end ",
      "closed ",  // the simulated Run returns after the end, where a real one never does
  };
  EXPECT_EQ(trace.lines, expected);
  // The inner window got every caption.
  EXPECT_EQ(sim.Caption(LabelId::Loading), "LOADING .");
}

TEST_F(TracedPlatformTest, WritesStartedFailedAndEndedPrograms) {
  sim.AddProgram("tool", {.durationMs = 200});
  uint32_t id = processes.Start("tool --flag", kSwHide);
  processes.WaitForExit(id);
  EXPECT_THROW(processes.Start("missing a", kSwShowNormal), RuntimeError);
  std::vector<std::string> expected = {
      "start " + std::to_string(id) + " tool --flag",
      "ended " + std::to_string(id),
      "start-failed 53 missing a",
  };
  EXPECT_EQ(trace.lines, expected);
  EXPECT_EQ(sim.Now(), 200);  // the wait went through to the machine
}

TEST_F(TracedPlatformTest, OffWritesNothingAndChangesNothing) {
  trace.on_ = false;
  sim.AddProgram("tool", {.durationMs = 200});
  processes.WaitForExit(processes.Start("tool", kSwHide));
  EXPECT_THROW(processes.Start("missing", kSwHide), RuntimeError);
  EXPECT_TRUE(trace.lines.empty());
  EXPECT_EQ(sim.Events(sim::Event::Kind::Start).size(), 1u);
  EXPECT_EQ(sim.Events(sim::Event::Kind::StartFailed).size(), 1u);
}

TEST(TraceLineFormat, MillisecondsKindDetailsWithLineBreaksEscaped) {
  EXPECT_EQ(FormatTraceLine(0, "load", ""), "0 load ");
  EXPECT_EQ(FormatTraceLine(12345, "box", "64 T | a\r\nb\nc"), "12345 box 64 T | a\\nb\\nc");
}

}  // namespace
}  // namespace palvero
