#include "platform/win32/Win32Processes.h"

#include <windows.h>

#include <vector>

#include "platform/Failure.h"
#include "platform/win32/AnsiText.h"

namespace palvero::win32 {

uint32_t Win32Processes::Start(const std::string& commandLine, int showWindow) {
  if (commandLine.empty()) throw RuntimeError(kErrInvalidArgument, "empty command line");
  // Whole, in UTF-16: no character of the line is mapped to another on its way to the program.
  const std::wstring wide = Widen(commandLine);
  std::vector<wchar_t> line(wide.begin(), wide.end());  // CreateProcessW may write into it
  line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showWindow);
  PROCESS_INFORMATION process{};
  // No application name: the first word of the line names the program, found by the system's
  // usual search; nothing of the line is interpreted by a shell.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    const DWORD error = GetLastError();
    const bool notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                          error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME;
    throw RuntimeError(notFound ? kErrFileNotFound : kErrInvalidArgument,
                       "cannot start \"" + commandLine + "\"");
  }
  if (process.hThread) CloseHandle(process.hThread);
  const uint32_t id = static_cast<uint32_t>(process.dwProcessId);
  // Kept, so that the id cannot be given to another process before the wait.
  started_[id] = process.hProcess;
  return id;
}

Win32Processes::~Win32Processes() {
  for (const auto& kept : started_) CloseHandle(kept.second);
}

ProcessEnd Win32Processes::WaitForExit(uint32_t processId) {
  HANDLE process = nullptr;
  if (auto kept = started_.find(processId); kept != started_.end()) {
    process = kept->second;
    started_.erase(kept);
  } else {
    process = OpenProcess(SYNCHRONIZE, TRUE, processId);
  }
  if (!process) return {};  // ended and gone already, or never there
  WaitForSingleObject(process, INFINITE);
  ProcessEnd end;
  DWORD code = 0;
  if (GetExitCodeProcess(process, &code)) end = {ProcessEnd::Kind::Exited, code};
  CloseHandle(process);
  return end;
}

}  // namespace palvero::win32
