// What the end-to-end stand-ins share: appending one line, "<program>|<command line>", in UTF-8
// to the log that PALVERO_STANDIN_LOG names, so that a test sees every command line exactly as
// the launcher handed it to CreateProcessA.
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

inline void AppendToLog(const char* program) {
  const std::wstring log = Environment(L"PALVERO_STANDIN_LOG");
  if (log.empty()) return;
  const std::string line = std::string(program) + "|" + Utf8(GetCommandLineW()) + "\n";
  // Several stand-ins may write at once: each line goes in with one appending write.
  HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace standin
