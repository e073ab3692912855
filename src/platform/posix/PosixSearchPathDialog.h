// frmBuscarRuta's window on Linux, drawn with FLTK. The drives are those of the PathMap; each
// drive keeps its own current directory, as on Windows: the drive of the process's current
// directory starts there, every other drive at its root. This layer may hold only code that is
// generic to Linux.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/PathMap.h"
#include "platform/SearchPathDialog.h"

namespace palvero::posix {

// One line of the directory list: the folders from the drive root down to the current one
// (open), then the current folder's subfolders (closed).
struct FolderEntry {
  std::string path;  // in the program's form
  std::string name;  // "c:\" for the root, else the folder's name
  int depth = 0;     // 0 for the root
  bool open = false;
};

// What the directory list shows, without any widget: testable on its own.
class DirectoryListState {
 public:
  // Starts on the program form of the process's current directory.
  explicit DirectoryListState(PathMap paths);

  const std::string& Path() const { return path_; }
  // Moves to path ("d:" alone: that drive's current directory; a relative path: below the
  // current one). Returns true when the path changed. Throws RuntimeError 68 when the drive's
  // folder is missing and 76 when the folder is, leaving the state as it was.
  bool SetPath(const std::string& path);
  std::vector<FolderEntry> Entries() const;
  std::vector<std::string> Drives() const { return paths_.Drives(); }
  std::string DriveOf(const std::string& path) const;

 private:
  std::string Resolve(const std::string& path) const;

  PathMap paths_;
  std::map<std::string, std::string> driveDirs_;  // current directory of each drive visited
  std::string path_;
};

class PosixSearchPathDialog final : public SearchPathDialog {
 public:
  explicit PosixSearchPathDialog(PathMap paths);
  ~PosixSearchPathDialog() override;
  PosixSearchPathDialog(const PosixSearchPathDialog&) = delete;
  PosixSearchPathDialog& operator=(const PosixSearchPathDialog&) = delete;

  void Run(SearchPathDialogEvents& events) override;
  std::string Drive() override;
  std::string DirPath() override;
  void SetDirPath(const std::string& path) override;
  std::string PathText() override;
  void SetPathText(const std::string& text) override;
  float Width() override;
  float Height() override;
  float ScreenWidth() override;
  float ScreenHeight() override;
  void Move(float left, float top) override;
  void Close() override;

  // The dots per inch the window is laid out at (the display's, DisplayDpi.h).
  int Dpi() const;

  class Window;

 private:
  float Twips(int pixels) const;

  PathMap paths_;
  std::unique_ptr<DirectoryListState> state_;
  std::unique_ptr<Window> window_;
  SearchPathDialogEvents* events_ = nullptr;
  int dpi_ = 96;
};

}  // namespace palvero::posix
