#include "platform/win32/Win32Trace.h"

#include <vector>

#include "platform/win32/AnsiText.h"

namespace palvero::win32 {

Win32Trace::Win32Trace(const std::string& target) {
  if (target.empty()) return;
  if (target == "-") {
    toDebugger_ = true;
    return;
  }
  try {
    // Shared for reading and writing, so that a person can watch the file while the run goes on.
    file_ = CreateFileW(Widen(target).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  } catch (...) {
    file_ = INVALID_HANDLE_VALUE;  // a name that is no text: no trace
  }
}

Win32Trace::~Win32Trace() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

std::string Win32Trace::TargetFromEnvironment() {
  const wchar_t* name = L"PALVERO_TRACE";
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return "";
  std::vector<wchar_t> value(size);
  DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  if (length == 0 || length >= size) return "";
  try {
    return Narrow(std::wstring_view(value.data(), length));
  } catch (...) {
    return "";
  }
}

void Win32Trace::Line(std::string_view kind, std::string_view details) {
  if (!on()) return;
  try {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start_)
                  .count();
    std::string line = FormatTraceLine(ms, kind, details);
    if (toDebugger_) {
      OutputDebugStringW(Widen(line + "\n").c_str());
      return;
    }
    line += "\r\n";
    // One unbuffered write per line: the program may end at once after any of them.
    DWORD written = 0;
    WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  } catch (...) {
    // A line that cannot be made is dropped; the run goes on as without a trace.
  }
}

}  // namespace palvero::win32
