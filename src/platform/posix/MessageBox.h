// The modal message box of the Linux layer, drawn with FLTK: the text, an icon of the given
// style (16 error, 32 question, 48 warning, 64 information; none for 0), the one button "OK",
// centred on the screen. Enter, Escape, the button and the close box all close it. FLTK's own
// boxes open under the mouse and know fewer icons, so the layer has its own.
//
// While the box is open the program's event loop keeps running: timers fire, also the timer
// whose handler opened the box. Input goes to the box alone.
//
// What the box says is also readable by other programs on the display, as assistive tools read
// a Windows box: its window has the class "PalveroMessage", its title as name, the property
// _PALVERO_TEXT (UTF8_STRING) with the text exactly as given and _PALVERO_STYLE (CARDINAL)
// with the style.
#pragma once

#include <string>

namespace palvero::posix {

// Shows the box and returns when the user has closed it. Needs an open display.
void RunMessageBox(const std::string& text, int style, const std::string& title);

}  // namespace palvero::posix
