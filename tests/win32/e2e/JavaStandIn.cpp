// Stand-in for the Java runtime's java.exe and javaw.exe in the end-to-end tests. It keeps the
// Java side's contract with the launcher:
// - "java" alone ends at once;
// - the database controller ("... quenlo.common.ctrldb.ctrlMySql //localhost/mysql > <log>")
//   writes its verdict into [load] db of Palvero.ini in the current directory, and a line into
//   the log file named by its last argument;
// - the application ("javaw -Xmx<N>m -jar palvero.jar -g") sets [load] activated after a moment.
// The scenario comes from the environment: PALVERO_STANDIN_DB (the verdict, default "1"),
// PALVERO_STANDIN_ACTIVATED (what the application writes, default "1"; "none" writes nothing),
// PALVERO_STANDIN_DELAY_MS (how long each takes, default 800). Built twice: as java.exe
// (console) and javaw.exe (GUI subsystem).
#include <windows.h>

#include <string>
#include <vector>

#include "StandInLog.h"

#ifndef STANDIN_NAME
#define STANDIN_NAME "java"
#endif

namespace {

std::wstring SettingsFile() {
  wchar_t directory[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, directory);
  std::wstring path(directory, n);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + L"Palvero.ini";
}

std::vector<std::wstring> Arguments() {
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> out(list, list + count);
  LocalFree(list);
  return out;
}

bool Has(const std::vector<std::wstring>& args, const wchar_t* word) {
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i] == word) return true;
  return false;
}

}  // namespace

int main() {
  const std::vector<std::wstring> args = Arguments();
  std::string split = "\nargv|" STANDIN_NAME;
  for (size_t i = 1; i < args.size(); ++i) split += "|" + standin::Utf8(args[i]);
  standin::AppendToLog(STANDIN_NAME, split);
  if (args.size() <= 1) return 0;  // "java" alone: the runtime can be started
  const DWORD delay =
      static_cast<DWORD>(_wtoi(standin::Environment(L"PALVERO_STANDIN_DELAY_MS", L"800").c_str()));

  if (Has(args, L"quenlo.common.ctrldb.ctrlMySql")) {
    Sleep(delay);
    const std::wstring verdict = standin::Environment(L"PALVERO_STANDIN_DB", L"1");
    WritePrivateProfileStringW(L"load", L"db", verdict.c_str(), SettingsFile().c_str());
    // " > <log>" reaches the controller as two plain arguments.
    if (args.size() >= 2 && args[args.size() - 2] == L">") {
      HANDLE log = CreateFileW(args.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
      if (log != INVALID_HANDLE_VALUE) {
        const std::string text = "db=" + standin::Utf8(verdict) + "\r\n";
        DWORD written = 0;
        WriteFile(log, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(log);
      }
    }
    return 0;
  }

  if (Has(args, L"-jar") && Has(args, L"-g")) {
    Sleep(delay);
    const std::wstring activated = standin::Environment(L"PALVERO_STANDIN_ACTIVATED", L"1");
    if (activated != L"none")
      WritePrivateProfileStringW(L"load", L"activated", activated.c_str(), SettingsFile().c_str());
    return 0;
  }
  return 1;
}
