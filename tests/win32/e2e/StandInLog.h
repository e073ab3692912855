// What the end-to-end stand-ins share: appending lines in UTF-8 to the log that
// PALVERO_STANDIN_LOG names, so that a test sees every command line exactly as the launcher
// handed it to CreateProcessW:
//   <program>|<command line>
//   folder|<program>|<current folder>
// and the Java stand-ins also
//   argv|<program>|<argument 1>|<argument 2>...   the arguments as the system splits the line
#pragma once

#include <windows.h>

#include <string>

namespace standin {

inline std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

inline std::wstring Environment(const wchar_t* name, const wchar_t* fallback = L"") {
  wchar_t buffer[1024];
  DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  if (n == 0 || n >= 1024) return fallback;
  return std::wstring(buffer, n);
}

inline void AppendLine(const std::string& text) {
  const std::wstring log = Environment(L"PALVERO_STANDIN_LOG");
  if (log.empty()) return;
  const std::string line = text + "\n";
  // Several stand-ins may write at once: each text goes in with one appending write.
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// The command line first, then the current folder and the caller's further lines, in one write:
// a program's lines stay together, and the first comes as early as the program can write it.
inline void AppendToLog(const char* program, const std::string& more = {}) {
  const std::string name(program);
  wchar_t folder[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  AppendLine(name + "|" + Utf8(GetCommandLineW()) + "\nfolder|" + name + "|" +
             Utf8(std::wstring(folder, n < MAX_PATH ? n : 0)) + more);
}

}  // namespace standin
