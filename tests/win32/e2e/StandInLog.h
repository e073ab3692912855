// What the end-to-end stand-ins share: appending lines in UTF-8 to the log that
// PALVERO_STANDIN_LOG names, so that a test sees every command line exactly as the launcher
// handed it to CreateProcessW:
//   <program>|<command line>
//   argv|<program>|<argument 1>|<argument 2>...   the arguments as the system splits the line
//   folder|<program>|<current folder>
#pragma once

// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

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
  // Several stand-ins may write at once: each line goes in with one appending write.
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// The first line last, so that a test that sees it sees the others too.
inline void AppendToLog(const char* program) {
  const std::string name(program);
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::string split = "argv|" + name;
  for (int i = 1; i < count; ++i) split += "|" + Utf8(args[i]);
  LocalFree(args);
  AppendLine(split);
  wchar_t folder[MAX_PATH];
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
  AppendLine("folder|" + name + "|" + Utf8(std::wstring(folder, n < MAX_PATH ? n : 0)));
  AppendLine(name + "|" + Utf8(GetCommandLineW()));
}

}  // namespace standin
