#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace palvero::posix::testing {
namespace {

pid_t xvfb = 0;
pid_t starter = 0;  // a forked child must not stop the server it shares

void StopXvfb() {
  if (xvfb <= 0 || ::getpid() != starter) return;
  ::kill(xvfb, SIGTERM);
  ::waitpid(xvfb, nullptr, 0);
  xvfb = 0;
}

}  // namespace

bool EnsureDisplay() {
  if (const char* display = std::getenv("DISPLAY"); display && *display) return true;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  std::string fd = std::to_string(pipeFds[1]);
  // -noreset: without it the server resets whenever its last client leaves (a case's child
  // process ending), and a window opened meanwhile finds no display.
  const char* argv[] = {"Xvfb",     "-displayfd", fd.c_str(), "-nolisten",   "tcp",
                        "-noreset", "-screen",    "0",        "1024x768x24", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int error = posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (error != 0) {
    ::close(pipeFds[0]);
    xvfb = 0;
    return false;
  }
  starter = ::getpid();
  std::atexit(StopXvfb);
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  pollfd ready{pipeFds[0], POLLIN, 0};
  char c;
  while (::poll(&ready, 1, 10000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipeFds[0]);
  if (number.empty()) {
    StopXvfb();
    return false;
  }
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

}  // namespace palvero::posix::testing
