// The baselines of the Linux figures: a window of the status window's client size (355 x 298),
// double-buffered like it, shown until the process is ended.
//   bench_bare_window          the window alone
//   bench_bare_window --tick   with a 500 ms timer that does nothing: what the animation's
//                              wake-ups cost by themselves
//   bench_bare_window --label  with a label in bold Arial of 13 pixels whose dots change at every
//                              tick, redrawn alone: what the animation needs drawn
//   bench_bare_window --labels with the status window's two labels as its first drawing shows
//                              them at 96 dots per inch, in the same fonts, sizes, colours and
//                              places: the window without its picture
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <string>

namespace {

constexpr double kTickSeconds = 0.5;
constexpr int kLabelX = 23, kLabelY = 272;
constexpr Fl_Font kArialBold = FL_FREE_FONT;
constexpr Fl_Font kArial = FL_FREE_FONT + 1;
// The status window's labels at 96 dots per inch: places of 345, 3750 and 4080 twips, sizes of
// 9.75 and 8.25 points.
constexpr int kLoadingX = 23, kVersionX = 250, kLabelsY = 272;
constexpr int kLoadingPixels = 13, kVersionPixels = 11;

enum class Mode { Bare, Label, Labels };

class BareForm : public Fl_Double_Window {
 public:
  explicit BareForm(Mode mode)
      : Fl_Double_Window(355, 298, "Palvero"),
        label_(mode == Mode::Label),
        labels_(mode == Mode::Labels) {
    color(FL_BLACK);
    end();
  }

  void draw() override {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    if (labels_) {
      DrawText("LOADING ...", kArialBold, kLoadingPixels, fl_rgb_color(255, 255, 128), kLoadingX);
      DrawText("Version 1.03.01", kArial, kVersionPixels, fl_rgb_color(192, 192, 192), kVersionX);
    }
    if (!label_) return;
    fl_font(kArialBold, 13);
    fl_color(fl_rgb_color(255, 255, 128));
    fl_draw(text_.c_str(), kLabelX, kLabelY + fl_height() - fl_descent());
  }

  void Tick() {
    if (!label_) return;
    static const char* const kDots[] = {" ", " .", " ..", " ..."};
    dots_ = (dots_ + 1) % 4;
    text_ = std::string("CONNECTING DATABASE") + kDots[dots_];
    damage(FL_DAMAGE_ALL, kLabelX, kLabelY, w() - kLabelX, h() - kLabelY);
  }

 private:
  static void DrawText(const char* text, Fl_Font font, int pixels, Fl_Color colour, int x) {
    fl_font(font, pixels);
    fl_color(colour);
    fl_draw(text, x, kLabelsY + fl_height() - fl_descent());
  }

  bool label_;
  bool labels_;
  int dots_ = 0;
  std::string text_ = "CONNECTING DATABASE";
};

void OnTick(void* window) {
  Fl::repeat_timeout(kTickSeconds, OnTick, window);
  static_cast<BareForm*>(window)->Tick();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Fl::set_font(kArialBold, "BArial");
  Fl::set_font(kArial, " Arial");
  BareForm window(mode == "--label" ? Mode::Label : mode == "--labels" ? Mode::Labels : Mode::Bare);
  window.show();
  if (mode == "--tick" || mode == "--label") Fl::add_timeout(kTickSeconds, OnTick, &window);
  return Fl::run();
}
