// The window of frmBuscarRuta, the dialog in which the user points at the MySQL installation
// directory: a drive list (DriveBuscar), a directory list (DirBuscar), a locked text box
// (PathBuscar) and the buttons cmdAceptar and cmdCancelar.
//
// Paths are in the program's own form ("c:\mysql"); a platform layer that is not Windows maps
// them to its own paths by the PathMap rule. Places and sizes are in twips (1/1440 inch).
//
// Everything runs on one thread: Run() delivers the window's events to SearchPathDialogEvents
// until the window is closed, either by Close() or by the frame's close button.
#pragma once

#include <cstdint>
#include <string>

namespace palvero {

// A drive that is not ready (no medium, an unreachable network drive).
inline constexpr int32_t kErrDeviceUnavailable = 68;

// A place and size in twips: left, top, width, height.
struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// How the window is laid out; every platform layer draws it from these.
namespace search_path_layout {
inline constexpr const char* kTitle = "Search MySql Path";
inline constexpr int kClientWidth = 4815;
inline constexpr int kClientHeight = 3195;
// In tab order.
inline constexpr TwipRect kDriveBuscar{240, 360, 3135, 315};
inline constexpr TwipRect kDirBuscar{240, 840, 3135, 1665};
inline constexpr TwipRect kPathBuscar{240, 2640, 4335, 375};
inline constexpr TwipRect kCmdAceptar{3480, 1080, 1215, 375};
inline constexpr TwipRect kCmdCancelar{3480, 1680, 1215, 375};
inline constexpr const char* kAceptarText = "Ok";
inline constexpr const char* kCancelarText = "Cancel";
}  // namespace search_path_layout

// The events of the window, named after the control that raises them.
class SearchPathDialogEvents {
 public:
  virtual ~SearchPathDialogEvents() = default;
  virtual void Form_Load() = 0;           // once, when Run() begins, before any other event
  virtual void DriveBuscar_Change() = 0;  // the user chose another drive in the drive list
  virtual void DirBuscar_Change() = 0;    // the directory list's path changed
  virtual void cmdAceptar_Click() = 0;
  virtual void cmdCancelar_Click() = 0;
};

class SearchPathDialog {
 public:
  virtual ~SearchPathDialog() = default;

  // Loads the window (the drive list on the current drive, the directory list on the current
  // directory, the text box empty), raises Form_Load, shows the window where it then stands and
  // delivers its events until it is closed. A layer that learns the frame's size only from the
  // shown window raises Form_Load just after showing it. A failure that escapes an event
  // handler is the layer's to report; the window stays open.
  virtual void Run(SearchPathDialogEvents& events) = 0;

  // DriveBuscar.Drive: the selected drive as text, "c:".
  virtual std::string Drive() = 0;

  // DirBuscar.Path: the directory the list shows, "c:\" at a drive root, else without a
  // trailing "\" ("c:\mysql").
  virtual std::string DirPath() = 0;
  // Sets DirBuscar.Path. A drive alone ("d:") stands for that drive's current directory. When
  // the shown path changes, DirBuscar_Change is raised before this returns. Throws RuntimeError
  // when the path cannot be shown (76 path not found, 68 device unavailable); the list is then
  // unchanged.
  virtual void SetDirPath(const std::string& path) = 0;

  // PathBuscar.Text. The user cannot edit the box; only the program sets it.
  virtual std::string PathText() = 0;
  virtual void SetPathText(const std::string& text) = 0;

  // The outer size of the window (frame included) and the screen's size.
  virtual float Width() = 0;
  virtual float Height() = 0;
  virtual float ScreenWidth() = 0;
  virtual float ScreenHeight() = 0;
  // Places the window's outer top-left corner.
  virtual void Move(float left, float top) = 0;

  // Unloads the window: Run() returns once the running event handler has returned, and no
  // further event is delivered.
  virtual void Close() = 0;
};

}  // namespace palvero
