#include "platform/posix/Fonts.h"

#include <FL/Fl.H>

namespace palvero::posix {

void LoadFonts() {
  // FLTK's Xft names start with the style: ' ' regular, 'B' bold.
  Fl::set_font(kArial, " Arial");
  Fl::set_font(kArialBold, "BArial");
}

}  // namespace palvero::posix
