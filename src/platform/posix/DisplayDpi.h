// The dots per inch the Linux layer lays its windows out at, as Windows would give them.
//
// X has one resolution per screen, not one per monitor: the desktop's setting Xft.dpi in the
// X resource database (what GTK, Qt and Xft applications scale by), else the screen's size in
// pixels over its physical size. The physical figure is rounded to the steps Windows offers
// (24 dots per inch, 25 %), because X servers report sizes in whole millimetres, and some a
// made-up size (Xvfb: 100 dots per inch); a window laid out at 100 instead of 96 would only be
// a little larger and no sharper. Xft.dpi is a choice the user made and is taken as it is.
#pragma once

#include <string>

namespace palvero::posix {

// The rule: xftDpi when positive, else widthPixels / widthMillimetres rounded to a step of 24,
// else 96. Results are kept within 48 to 960.
int DotsPerInch(double xftDpi, int widthPixels, int widthMillimetres);

// Xft.dpi of an X resource database's text (the root window's RESOURCE_MANAGER), else 0.
// Read by Xlib's resource manager.
double XftDpi(const std::string& resources);

// The resolution of FLTK's display (opened if it is not yet) by that rule, reading the
// resources as Xlib received them when the display was opened (XResourceManagerString).
int DisplayDotsPerInch();

}  // namespace palvero::posix
