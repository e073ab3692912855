// A child program for the Win32 layer's tests: `startup_report <report> [directory]` writes to
// the report (a path, UTF-8 on the command line) what it was started with:
//   uses-show-window=<0|1> show=<wShowWindow>     from its STARTUPINFO
// or, with "directory", the running program's folder as the layer reports it; or, with
// "arguments", its current folder on the first line and then each argument after "arguments" on
// a line of its own, as the system splits the command line.
// clang-format off
#include <windows.h>
#include <shellapi.h>  // needs windows.h first
// clang-format on

#include <string>

#include "platform/win32/AnsiText.h"
#include "platform/win32/Win32SystemInfo.h"

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 2) return 2;
  std::string text;
  if (count >= 3 && std::wstring(args[2]) == L"directory") {
    text = palvero::win32::Win32SystemInfo().ProgramDirectory();
  } else if (count >= 3 && std::wstring(args[2]) == L"arguments") {
    wchar_t current[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    text = palvero::win32::Narrow(std::wstring_view(current, n < MAX_PATH ? n : 0));
    for (int i = 3; i < count; ++i) text += "\n" + palvero::win32::Narrow(args[i]);
  } else {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    text = "uses-show-window=" + std::to_string((startup.dwFlags & STARTF_USESHOWWINDOW) ? 1 : 0) +
           " show=" + std::to_string(startup.wShowWindow);
  }
  HANDLE file = CreateFileW(args[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LocalFree(args);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
