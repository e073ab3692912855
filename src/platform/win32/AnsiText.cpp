#include "platform/win32/AnsiText.h"

#include <windows.h>

#include "platform/Failure.h"

namespace palvero::win32 {
namespace {

std::wstring ToWide(UINT codePage, DWORD flags, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(codePage, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) throw RuntimeError(kErrInvalidArgument, "text conversion failed");
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, bytes.data(), size, out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) throw RuntimeError(kErrInvalidArgument, "text conversion failed");
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring Widen(std::string_view utf8) { return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8); }

std::string Narrow(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::string ToAcp(std::string_view utf8) { return FromWide(CP_ACP, Widen(utf8)); }

std::string FromAcp(std::string_view ansi) { return Narrow(ToWide(CP_ACP, 0, ansi)); }

}  // namespace palvero::win32
