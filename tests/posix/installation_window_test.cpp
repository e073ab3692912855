// Bringing the running launcher's window forward on X11: the claim names the holder's process,
// and the window is the one whose _NET_WM_PID names it and that is on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "TempDir.h"
#include "XServer.h"
#include "platform/posix/PosixInstallation.h"

// Last: Xlib's macros (None, Bool, True) would clash with the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace palvero::posix {
namespace {

struct WindowCase {
  const char* name;
  long processIdOffset;  // added to this process's id
  bool mapped;
  bool found;
  const char* leftBefore = nullptr;  // the lock file's text before the claim, from a holder before
};

class HoldersWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HoldersWindow, IsFoundByTheProcessIdTheClaimNames) {
  if (!testing::EnsureDisplay()) GTEST_SKIP() << "no X display";
  const WindowCase& c = GetParam();
  palvero::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "runtime");
  ::chmod((dir.path() / "runtime").c_str(), 0700);
  std::filesystem::create_directories(dir.path() / "app");
  PathMap paths;
  PosixInstallation installation(paths, (dir.path() / "runtime").string());
  const std::string folder = paths.FromNative(dir.path() / "app");
  if (c.leftBefore) {
    FILE* old = std::fopen(installation.LockFile(folder).c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs(c.leftBefore, old);
    std::fclose(old);
  }
  ASSERT_TRUE(installation.ClaimInstallation(folder));

  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 50, 50, 0, 0, 0);
  unsigned long pid = static_cast<unsigned long>(::getpid() + c.processIdOffset);
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  if (c.mapped) XMapWindow(display, window);
  XSync(display, False);
  // A window manager takes a moment to list a new window.
  bool found = installation.ShowRunningLauncher(folder);
  for (int i = 0; i < 20 && found != c.found; ++i) {
    usleep(50000);
    found = installation.ShowRunningLauncher(folder);
  }
  EXPECT_EQ(found, c.found);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Windows, HoldersWindow,
                         ::testing::Values(WindowCase{"OfTheHolder", 0, true, true},
                                           WindowCase{"OfAnotherProcess", 1, true, false},
                                           WindowCase{"NotOnTheScreen", 0, false, false},
                                           // The claim writes over a longer id it finds.
                                           WindowCase{"OfTheHolderOverALongerOldId", 0, true, true,
                                                      "9999999999999999\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvero::posix
