// Command lines as Windows programs receive them. A Windows command line is one text; the
// program's C runtime cuts it into arguments. Linux programs take the arguments ready cut, so
// this layer cuts the line by the Microsoft C runtime's rules before it starts a program:
// - the program name (first word) runs to the first blank or tab outside double quotes; quotes
//   in it only group, and backslashes in it are plain characters;
// - later words are separated by blanks and tabs outside double quotes;
// - 2n backslashes followed by a double quote give n backslashes, and the quote opens or closes
//   a quoted part; 2n + 1 backslashes followed by a quote give n backslashes and a quote;
//   backslashes not followed by a quote are plain characters;
// - inside a quoted part, two double quotes in a row give one double quote;
// - "" on its own gives an empty argument.
// Nothing else is special: ">", "|", "&", "$" and the like are plain characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palvero::posix {

std::vector<std::string> SplitCommandLine(std::string_view line);

// The text after the first word of line, as it stands (a program that reads its own command
// line, as rundll32 does, sees this).
std::string_view RestAfterProgramName(std::string_view line);

}  // namespace palvero::posix
