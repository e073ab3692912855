// One measured run of a windowed program on the X display DISPLAY names (a display without a
// window manager, so that a top-level window maps at once on the root):
//
//   bench_run [--name TITLE] [--mark FILE] [--settle SECONDS] [--idle SECONDS] [--xserver PID]
//             -- PROGRAM ARGS
//
// Starts PROGRAM in a process group of its own and prints one line of name=value pairs:
//   map_ms       exec -> the first top-level window mapped (with --name, the first window of
//                that title, override-redirect or not: Wine maps unmanaged windows so)
//   mark_ms      exec -> the time written into FILE (CLOCK_MONOTONIC nanoseconds), with --mark
//   cpu_ms_min   the program's CPU time per minute over --idle seconds, after --settle seconds
//                (counted from the mark, or from the map)
//   xcpu_ms_min  the X server's CPU time per minute over the same seconds, with --xserver
//   hwm_kb, rss_kb  the program's peak and current resident memory at the end of that time
// then ends the process group. Every wait is bounded; a run that misses one prints error=...
#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr double kMapTimeoutS = 30;
constexpr double kMarkTimeoutS = 60;

long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void SleepS(double seconds) {
  timespec t{static_cast<time_t>(seconds),
             static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  while (nanosleep(&t, &t) != 0) {
  }
}

// CPU time of every thread of a process, in nanoseconds (schedstat: time on the CPU first).
long long CpuNs(pid_t pid) {
  long long total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    long long ns = 0;
    if (stat >> ns) total += ns;
  }
  closedir(dir);
  return total;
}

long StatusKb(pid_t pid, const char* field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':')
      return std::atol(line.c_str() + length + 1);
  return -1;
}

long long ReadMark(const std::string& file) {
  std::ifstream in(file);
  long long ns = 0;
  return in >> ns ? ns : 0;
}

// A window that is gone before its title is read is no failure of the run.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

bool HasTitle(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return false;
  const bool same = title == name;
  XFree(name);
  return same;
}

// Waits for the first MapNotify of a window that is not override-redirect, or of the title.
bool WaitForMap(Display* display, const std::string& title, double timeoutS) {
  const long long end = NowNs() + static_cast<long long>(timeoutS * 1e9);
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  while (true) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      if (title.empty() ? !event.xmap.override_redirect
                        : HasTitle(display, event.xmap.window, title))
        return true;
    }
    const long long left = end - NowNs();
    if (left <= 0) return false;
    poll(&fd, 1, static_cast<int>(left / 1000000) + 1);
  }
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: bench_run [--name TITLE] [--mark FILE] [--settle S] [--idle S] [--xserver PID] -- "
      "PROGRAM ARGS...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mark, title;
  double settle = 0, idle = 0;
  pid_t xserver = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (i + 1 >= argc) return Usage();
    if (arg == "--mark")
      mark = argv[++i];
    else if (arg == "--name")
      title = argv[++i];
    else if (arg == "--settle")
      settle = std::atof(argv[++i]);
    else if (arg == "--idle")
      idle = std::atof(argv[++i]);
    else if (arg == "--xserver")
      xserver = std::atoi(argv[++i]);
    else
      return Usage();
  }
  if (i + 1 >= argc) return Usage();
  char** program = argv + i + 1;

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::printf("error=no-display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreXError);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  if (!mark.empty()) std::remove(mark.c_str());

  std::fflush(nullptr);
  const long long start = NowNs();
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    close(ConnectionNumber(display));
    execvp(program[0], program);
    _exit(127);
  }
  if (child < 0) {
    std::printf("error=fork\n");
    return 1;
  }
  setpgid(child, child);

  std::ostringstream line;
  std::string error;
  if (WaitForMap(display, title, kMapTimeoutS)) {
    line << "map_ms=" << (NowNs() - start) / 1e6;
  } else {
    error = "no-map";
  }
  long long from = NowNs();
  if (error.empty() && !mark.empty()) {
    const long long end = from + static_cast<long long>(kMarkTimeoutS * 1e9);
    long long ns = 0;
    while ((ns = ReadMark(mark)) == 0 && NowNs() < end) SleepS(0.001);
    if (ns == 0) {
      error = "no-mark";
    } else {
      line << " mark_ms=" << (ns - start) / 1e6;
      from = ns;
    }
  }
  if (error.empty() && idle > 0) {
    const double waited = (NowNs() - from) / 1e9;
    if (settle > waited) SleepS(settle - waited);
    const long long cpu0 = CpuNs(child), x0 = xserver ? CpuNs(xserver) : 0;
    const long long t0 = NowNs();
    SleepS(idle);
    const long long cpu1 = CpuNs(child), x1 = xserver ? CpuNs(xserver) : 0;
    const double minutes = (NowNs() - t0) / 60e9;
    if (cpu0 < 0 || cpu1 < 0) {
      error = "ended-early";
    } else {
      line << " cpu_ms_min=" << (cpu1 - cpu0) / 1e6 / minutes;
      if (xserver) line << " xcpu_ms_min=" << (x1 - x0) / 1e6 / minutes;
      line << " hwm_kb=" << StatusKb(child, "VmHWM") << " rss_kb=" << StatusKb(child, "VmRSS");
    }
  }
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(display);
  if (!error.empty()) line << (line.tellp() > 0 ? " " : "") << "error=" << error;
  std::printf("%s\n", line.str().c_str());
  return error.empty() ? 0 : 1;
}
