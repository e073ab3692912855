// The user of the end-to-end tests: `boxwatch <log> <stop-file>`. It watches the desktop and
// writes one UTF-8 line per thing a user would have seen, then answers as a user would:
//   window|<caption>                      the status window (class frmIcono) has appeared
//   box|<title>|<text>|icon=<yes|no>      a message box; its text with CR and LF written as \r \n
// Every message box is answered by pressing OK. It ends when the stop file appears.
#include <windows.h>

#include <set>
#include <string>

#include "StandInLog.h"

namespace {

std::wstring g_log;
std::set<HWND> g_seen;
bool g_statusWindowSeen = false;

void Write(const std::string& line) {
  HANDLE file = CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string Escaped(const std::wstring& text) {
  std::string out;
  for (char c : standin::Utf8(text)) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[4096];
  int n = GetWindowTextW(window, buffer, 4096);
  return std::wstring(buffer, n > 0 ? n : 0);
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256];
  int n = GetClassNameW(window, buffer, 256);
  return std::wstring(buffer, n > 0 ? n : 0);
}

// A visible static control that shows an icon: the box's icon.
BOOL CALLBACK FindIcon(HWND child, LPARAM found) {
  if (ClassOf(child) == L"Static" && IsWindowVisible(child) &&
      (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
      SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK Look(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  const std::wstring cls = ClassOf(window);
  if (cls == L"frmIcono" && !g_statusWindowSeen) {
    g_statusWindowSeen = true;
    Write("window|" + standin::Utf8(TextOf(window)));
  }
  if (cls != L"#32770" || g_seen.count(window)) return TRUE;
  g_seen.insert(window);
  wchar_t text[4096];
  const UINT n = GetDlgItemTextW(window, 0xFFFF, text, 4096);
  bool icon = false;
  EnumChildWindows(window, FindIcon, reinterpret_cast<LPARAM>(&icon));
  Write("box|" + standin::Utf8(TextOf(window)) + "|" + Escaped(std::wstring(text, n)) +
        "|icon=" + (icon ? "yes" : "no"));
  // The user reads it and presses OK.
  Sleep(300);
  HWND ok = GetDlgItem(window, IDOK);
  if (ok) {
    SendMessageW(ok, BM_CLICK, 0, 0);
  } else {
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 3) return 2;
  g_log = args[1];
  const std::wstring stop = args[2];
  LocalFree(args);
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES) {
    EnumWindows(Look, 0);
    Sleep(100);
  }
  return 0;
}
