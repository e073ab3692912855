// A scripted frmBuscarRuta window: Run() raises load, then plays what the user does, step by
// step, until the window is closed. The directory list behaves as the real ones do: a drive
// alone stands for that drive's current directory, and a change of path raises the change event.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SearchPathDialog.h"

namespace palvero::testing {

struct UserStep {
  enum class Kind { Drive, Dir, Ok, Cancel, CloseBox };
  Kind kind;
  std::string arg;  // the drive or directory chosen
};

inline UserStep ChooseDrive(std::string d) { return {UserStep::Kind::Drive, std::move(d)}; }
inline UserStep ChooseDir(std::string d) { return {UserStep::Kind::Dir, std::move(d)}; }
inline UserStep ClickOk() { return {UserStep::Kind::Ok, {}}; }
inline UserStep ClickCancel() { return {UserStep::Kind::Cancel, {}}; }
inline UserStep PressCloseBox() { return {UserStep::Kind::CloseBox, {}}; }

class FakeSearchPathDialog : public SearchPathDialog {
 public:
  std::vector<UserStep> user;
  // Current directory of each drive; the process starts on drive c: in its directory.
  std::map<std::string, std::string> driveDirs{{"c:", "c:\\palvero"}, {"d:", "d:\\"}};
  std::string drive = "c:";
  std::string dirPath = "c:\\palvero";
  std::string pathText;
  float width = 4935, height = 3675, screenWidth = 15360, screenHeight = 11520;

  // What happened.
  std::optional<std::pair<float, float>> movedTo;
  bool closed = false;
  int closeCalls = 0;
  size_t stepsPlayed = 0;
  int dirChanges = 0;
  std::function<void()> onClose;  // runs inside Close(), before it returns

  void Run(SearchPathDialogEvents& events) override {
    events_ = &events;
    events.Form_Load();
    for (const UserStep& step : user) {
      if (closed) break;
      ++stepsPlayed;
      switch (step.kind) {
        case UserStep::Kind::Drive:
          if (step.arg != drive) {
            drive = step.arg;
            events.DriveBuscar_Change();
          }
          break;
        case UserStep::Kind::Dir:
          SetDirPath(step.arg);  // the user opens a folder of the list
          break;
        case UserStep::Kind::Ok:
          events.cmdAceptar_Click();
          break;
        case UserStep::Kind::Cancel:
          events.cmdCancelar_Click();
          break;
        case UserStep::Kind::CloseBox:
          closed = true;  // the frame closes the window on its own
          break;
      }
    }
    events_ = nullptr;
  }

  std::string Drive() override { return drive; }
  std::string DirPath() override { return dirPath; }
  void SetDirPath(const std::string& path) override {
    std::string resolved = path;
    if (path.size() == 2 && path[1] == ':') {
      auto it = driveDirs.find(path);
      resolved = it != driveDirs.end() ? it->second : path + "\\";
    }
    driveDirs[resolved.substr(0, 2)] = resolved;
    if (resolved == dirPath) return;
    dirPath = resolved;
    ++dirChanges;
    if (events_) events_->DirBuscar_Change();
  }
  std::string PathText() override { return pathText; }
  void SetPathText(const std::string& text) override { pathText = text; }
  float Width() override { return width; }
  float Height() override { return height; }
  float ScreenWidth() override { return screenWidth; }
  float ScreenHeight() override { return screenHeight; }
  void Move(float left, float top) override { movedTo = std::make_pair(left, top); }
  void Close() override {
    ++closeCalls;
    if (onClose) onClose();
    closed = true;
  }

 private:
  SearchPathDialogEvents* events_ = nullptr;
};

}  // namespace palvero::testing
