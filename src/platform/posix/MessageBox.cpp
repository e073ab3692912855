#include "platform/posix/MessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>

#include "platform/posix/Fonts.h"

namespace palvero::posix {
namespace {

constexpr int kMargin = 14;
constexpr int kIcon = 32;
constexpr int kGap = 12;
constexpr int kButtonW = 88;
constexpr int kButtonH = 26;
constexpr int kBand = kButtonH + 2 * 11;
constexpr int kTextSize = 12;  // 9 points at 96 dots per inch
constexpr int kMinWidth = 180;

int IconStyle(int style) { return style & 0xF0; }

// Line breaks of the program's texts are CR LF; FLTK draws "\n".
std::string Displayed(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\r' ? '\n' : text[i];
  }
  return out;
}

void DrawIcon(int style, int x, int y) {
  const int cx = x + kIcon / 2, cy = y + kIcon / 2;
  switch (IconStyle(style)) {
    case 16:  // error: a red disc with a white cross
      fl_color(fl_rgb_color(200, 32, 32));
      fl_pie(x, y, kIcon, kIcon, 0, 360);
      fl_color(FL_WHITE);
      fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
      fl_line(cx - 7, cy - 7, cx + 7, cy + 7);
      fl_line(cx + 7, cy - 7, cx - 7, cy + 7);
      fl_line_style(0);
      break;
    case 48:  // warning: a yellow triangle with "!"
      fl_color(fl_rgb_color(240, 192, 0));
      fl_polygon(cx, y + 1, x + kIcon - 1, y + kIcon - 2, x + 1, y + kIcon - 2);
      fl_color(FL_BLACK);
      fl_rectf(cx - 2, y + 10, 4, 11);
      fl_rectf(cx - 2, y + 24, 4, 4);
      break;
    case 32:  // question, and
    case 64:  // information: a blue disc with "?" or "i"
      fl_color(fl_rgb_color(32, 96, 200));
      fl_pie(x, y, kIcon, kIcon, 0, 360);
      fl_color(FL_WHITE);
      fl_font(kArialBold, 22);
      fl_draw(IconStyle(style) == 32 ? "?" : "i", x, y, kIcon, kIcon, FL_ALIGN_CENTER);
      break;
    default:
      break;
  }
}

class MessageWindow : public Fl_Double_Window {
 public:
  MessageWindow(int w, int h, const std::string& text, int style, int textX, int textW, int textH)
      : Fl_Double_Window(w, h),
        text_(text),
        style_(style),
        textX_(textX),
        textW_(textW),
        textH_(textH) {}

  void draw() override {
    fl_color(FL_WHITE);
    fl_rectf(0, 0, w(), h() - kBand);
    fl_color(FL_BACKGROUND_COLOR);
    fl_rectf(0, h() - kBand, w(), kBand);
    if (IconStyle(style_)) DrawIcon(style_, kMargin, kMargin);
    fl_color(FL_BLACK);
    fl_font(kArial, kTextSize);
    int top = kMargin + std::max(0, (IconStyle(style_) ? kIcon - textH_ : 0) / 2);
    fl_draw(text_.c_str(), textX_, top, textW_, textH_, FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP, nullptr,
            0);
    draw_children();
  }

 private:
  std::string text_;
  int style_;
  int textX_, textW_, textH_;
};

void Close(Fl_Widget* widget, void*) {
  widget->window() ? widget->window()->hide() : widget->hide();
}

void PublishText(Fl_Window& window, const std::string& text, int style) {
  Window xid = fl_xid(&window);
  if (!xid) return;
  Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_PALVERO_TEXT", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  long value = style;
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_PALVERO_STYLE", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
  XFlush(fl_display);
}

}  // namespace

void RunMessageBox(const std::string& text, int style, const std::string& title) {
  fl_open_display();
  LoadFonts();
  std::string shown = Displayed(text);
  fl_font(kArial, kTextSize);
  int maxTextW = std::min(Fl::w() * 5 / 8, 620);
  int textW = 0, textH = 0;
  fl_measure(shown.c_str(), textW, textH, 0);
  if (textW > maxTextW) {
    textW = maxTextW;
    textH = 0;
    fl_measure(shown.c_str(), textW, textH, 0);
  }
  if (shown.empty()) textH = fl_height();
  const bool icon = IconStyle(style) != 0;
  int textX = kMargin + (icon ? kIcon + kGap : 0);
  int contentH = std::max(textH, icon ? kIcon : 0);
  fl_font(FL_HELVETICA, 14);
  int titleW = static_cast<int>(fl_width(title.c_str())) + 100;  // room for the title bar
  int w = std::max({textX + textW + kMargin + 8, kButtonW + 2 * kMargin, kMinWidth, titleW});
  int h = kMargin + contentH + kMargin + kBand;

  MessageWindow window(w, h, shown, style, textX, textW, textH);
  window.copy_label(title.c_str());
  window.xclass("PalveroMessage");
  Fl_Return_Button ok((w - kButtonW) / 2, h - kBand + 11, kButtonW, kButtonH, "OK");
  ok.labelfont(kArial);
  ok.labelsize(kTextSize);
  ok.callback(Close);
  window.end();
  window.callback(Close);  // the close box and Escape close it, as OK does
  window.size_range(w, h, w, h);
  window.set_modal();
  int sx, sy, sw, sh;
  Fl::screen_xywh(sx, sy, sw, sh, 0);
  window.position(sx + (sw - w) / 2, sy + (sh - h) / 2);
  window.show();
  PublishText(window, text, style);
  ok.take_focus();
  while (window.shown()) Fl::wait();
}

}  // namespace palvero::posix
