// Text at the Win32 boundary. The program's texts are UTF-8; every call into Windows takes the
// wide (UTF-16) form. A few interfaces have no wide form (Winsock 1.1) and take text in the ANSI
// code page (CP_ACP) of the running system. This layer may hold only code that is generic to
// Win32.
#pragma once

#include <string>
#include <string_view>

namespace palvero::win32 {

// UTF-8 to UTF-16. Throws RuntimeError(5) when utf8 is not valid UTF-8.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view wide);

// UTF-8 to the code page codePage (CP_ACP: the system's ANSI code page), without best fit: a
// character the code page lacks becomes its default character ("?"), never a look-alike (a
// full-width quotation mark never becomes '"', "Ł" never "L"). Throws RuntimeError(5) for
// invalid UTF-8. Embedded zero characters are kept.
std::string ToCodePage(unsigned codePage, std::string_view utf8);
// Text in the code page codePage (any bytes, embedded zeros kept) to UTF-8.
std::string FromCodePage(unsigned codePage, std::string_view bytes);

// The same for the ANSI code page of the running system.
std::string ToAcp(std::string_view utf8);
std::string FromAcp(std::string_view ansi);

// The text as the ANSI code page can hold it: every character it lacks replaced by "?", the
// rest unchanged (ToAcp, then back to UTF-8).
std::string AsAcpHoldsIt(std::string_view utf8);

}  // namespace palvero::win32
