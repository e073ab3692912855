// The fonts of the Linux layer's windows. "Arial" is asked of fontconfig, which gives Arial or
// a face with Arial's metrics (Liberation Sans from fonts-liberation).
#pragma once

#include <FL/Enumerations.H>

namespace palvero::posix {

inline constexpr Fl_Font kArial = FL_FREE_FONT;
inline constexpr Fl_Font kArialBold = FL_FREE_FONT + 1;

// Registers the two faces with FLTK; harmless to call again.
void LoadFonts();

}  // namespace palvero::posix
