// Text at the Win32 boundary. The program's texts are UTF-8; every "A" call takes and gives
// text in the ANSI code page (CP_ACP) of the running system, and every "W" call UTF-16. This
// layer may hold only code that is generic to Win32.
#pragma once

#include <string>
#include <string_view>

namespace palvero::win32 {

// UTF-8 to UTF-16. Throws RuntimeError(5) when utf8 is not valid UTF-8.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view wide);

// UTF-8 to the ANSI code page. A character the code page lacks becomes the code page's default
// character ("?"), as WideCharToMultiByte gives it. Throws RuntimeError(5) for invalid UTF-8.
// Embedded zero characters are kept.
std::string ToAcp(std::string_view utf8);
// ANSI code page text (any bytes, embedded zeros kept) to UTF-8.
std::string FromAcp(std::string_view ansi);

}  // namespace palvero::win32
