// One launcher per installation folder on Win32.
//
// - The claim: a named file mapping in the session's own namespace,
//   "Local\Palvero-<16 hex digits>", the digits a hash of the folder's full long path in upper
//   case (so that every spelling of one folder names one object). A standard user may create
//   objects in Local\; Global\ would need a privilege such a user lacks. The mapping holds the
//   holder's process id. Its handle is not inheritable, so the programs the launcher starts do
//   not keep the claim, and the system removes the object when the holder ends, killed included.
// - Other sessions' launchers (another user, a remote session) are not seen.
// - An object of that name that this user may not open (made by an elevated launcher of the
//   same session) counts as a held claim. Any other failure grants the claim: the launcher runs
//   unguarded rather than not at all.
// - The running launcher's window: the visible status window (class frmIcono) of the holder's
//   process, or the box it has open, made the foreground window. The second start may do so: it
//   was just started by the user, from the foreground program.
#pragma once

#include <string>
#include <vector>

#include "platform/Installation.h"

namespace palvero::win32 {

class Win32Installation final : public Installation {
 public:
  Win32Installation() = default;
  ~Win32Installation() override;
  Win32Installation(const Win32Installation&) = delete;
  Win32Installation& operator=(const Win32Installation&) = delete;

  bool ClaimInstallation(const std::string& programFolder) override;
  bool ShowRunningLauncher(const std::string& programFolder) override;

  // The name of programFolder's claim.
  static std::wstring ClaimName(const std::string& programFolder);

 private:
  std::vector<void*> held_;  // the handles holding this object's claims
};

}  // namespace palvero::win32
