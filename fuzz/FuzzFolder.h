// A fresh folder for a harness that needs real files, in memory (/dev/shm) where the machine has
// it, removed when the harness ends or, when it ended without its exit handlers, by the next run.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace palvero::fuzz {

inline const std::filesystem::path& FuzzFolder(const char* name) {
  static const std::filesystem::path folder = [name] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    // libFuzzer may end a run without the exit handlers: the folders of runs that have ended
    // go first.
    const std::string prefix = "palvero-fuzz-" + std::string(name) + "-";
    for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
      const std::string leaf = entry.path().filename().string();
      if (leaf.rfind(prefix, 0) != 0) continue;
      const long pid = std::strtol(leaf.c_str() + prefix.size(), nullptr, 10);
      if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        std::filesystem::remove_all(entry.path(), ec);
    }
    std::filesystem::path f = base / (prefix + std::to_string(::getpid()));
    std::filesystem::remove_all(f, ec);
    std::filesystem::create_directories(f);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return f;
  }();
  return folder;
}

}  // namespace palvero::fuzz
