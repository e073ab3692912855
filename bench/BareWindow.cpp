// The baselines of the Linux figures: a window of the status window's client size (355 x 298),
// double-buffered like it, shown until the process is ended.
//   bench_bare_window          the window alone
//   bench_bare_window --tick   with a 500 ms timer that does nothing: what the animation's
//                              wake-ups cost by themselves
//   bench_bare_window --label  with a label in bold Arial of 13 pixels whose dots change at every
//                              tick, redrawn alone: what the animation needs drawn
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <string>

namespace {

constexpr double kTickSeconds = 0.5;
constexpr int kLabelX = 23, kLabelY = 272;
constexpr Fl_Font kArialBold = FL_FREE_FONT;

class BareForm : public Fl_Double_Window {
 public:
  explicit BareForm(bool label) : Fl_Double_Window(355, 298, "Palvero"), label_(label) {
    color(FL_BLACK);
    end();
  }

  void draw() override {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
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
  bool label_;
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
  BareForm window(mode == "--label");
  window.show();
  if (mode == "--tick" || mode == "--label") Fl::add_timeout(kTickSeconds, OnTick, &window);
  return Fl::run();
}
