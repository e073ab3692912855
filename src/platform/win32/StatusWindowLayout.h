// How frmIcono is laid out and timed on Win32. Places and sizes are in twips, laid out at the
// resolution of the window's monitor (units::TwipsToPixels): 15 twips to a pixel at 96 dots per
// inch, as the window was designed, 10 at 144.
#pragma once

#include <cstdint>

namespace palvero::win32::layout {

inline constexpr const wchar_t* kWindowClass = L"frmIcono";
inline constexpr const char* kCaption = "Palvero";
inline constexpr int kClientWidth = 5325;
inline constexpr int kClientHeight = 4470;
inline constexpr int kBackgroundSysColor = 7;  // COLOR_MENUTEXT (0x80000007)

// Colours in the 0x00BBGGRR form of COLORREF.
inline constexpr uint32_t kVersionColor = 0x00C0C0C0;
inline constexpr uint32_t kLoadingColor = 0x0080FFFF;

struct Label {
  int left, top;  // twips; the label sizes itself to its text
  const wchar_t* face;
  int pointsHundredths;  // 825 is 8.25 pt
  bool bold;
};
inline constexpr Label kLblVersion{3750, 4080, L"Arial", 825, false};
inline constexpr Label kLblLoading{345, 4080, L"Arial", 975, true};
inline constexpr const char* kLoadingAtCreation = "LOADING ...";

// imgQuenlo: the picture (ProductPicture.h), 354 x 337 pixels at 96 dots per inch and drawn at
// that size in twips at any other, clipped by the client area.
inline constexpr int kPictureLeft = -15;
inline constexpr int kPictureTop = -15;

inline constexpr unsigned kCargaIntervalMs = 500;
inline constexpr unsigned kApagadoIntervalMs = 5000;

}  // namespace palvero::win32::layout
