// The baseline of the Linux figures: a window of the status window's client size (355 x 298),
// double-buffered like it, with nothing in it, shown until the process is ended.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

int main() {
  Fl_Double_Window window(355, 298, "Palvero");
  window.color(FL_BLACK);
  window.end();
  window.show();
  return Fl::run();
}
