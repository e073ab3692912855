#include "platform/posix/DisplayDpi.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ScreenUnits.h"

namespace palvero::posix {
namespace {

constexpr int kStep = 24;  // Windows' display scales go by 25 % of 96
constexpr int kLowest = 48;
constexpr int kHighest = 960;
constexpr double kMillimetresPerInch = 25.4;

}  // namespace

int DotsPerInch(double xftDpi, int widthPixels, int widthMillimetres) {
  double dpi = units::kDefaultDpi;
  if (xftDpi > 0 && std::isfinite(xftDpi)) {
    dpi = std::round(xftDpi);
  } else if (widthPixels > 0 && widthMillimetres > 0) {
    dpi = std::round(widthPixels * kMillimetresPerInch / widthMillimetres / kStep) * kStep;
  }
  return static_cast<int>(
      std::clamp(dpi, static_cast<double>(kLowest), static_cast<double>(kHighest)));
}

double XftDpi(const std::string& resources) {
  if (resources.empty()) return 0;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources.c_str());
  if (!database) return 0;
  double dpi = 0;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
    const std::string text(value.addr, value.size > 0 ? value.size - 1 : 0);
    char* end = nullptr;
    dpi = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) dpi = 0;
  }
  XrmDestroyDatabase(database);
  return dpi;
}

int DisplayDotsPerInch() {
  fl_open_display();
  Display* display = fl_display;
  if (!display) return units::kDefaultDpi;
  const int screen = DefaultScreen(display);
  std::string resources;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, RootWindow(display, screen), XA_RESOURCE_MANAGER, 0, 1 << 20,
                         False, XA_STRING, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (type == XA_STRING && format == 8) resources.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return DotsPerInch(XftDpi(resources), DisplayWidth(display, screen),
                     DisplayWidthMM(display, screen));
}

}  // namespace palvero::posix
