// Where a program named on a command line is found, in the order a Windows machine looks:
// the running program's folder, the current folder, the system folder, the Windows folder and
// then the folders of PATH. A name that holds a folder ("bin\java", "c:\x\y.exe") is taken as
// that path alone, through the drive map like every other path of the program. In each place the
// name itself is tried and, when it has no extension, the name with ".exe" as well, so that "java"
// finds java.exe as on Windows and the Linux program "java" alike. The first regular file found
// wins, as on Windows; whether it may be run is the start's concern.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/PathMap.h"

namespace palvero::posix {

struct SearchPlaces {
  std::filesystem::path programFolder;
  std::filesystem::path currentFolder;
  std::filesystem::path systemFolder;
  std::filesystem::path windowsFolder;
  std::vector<std::filesystem::path> pathFolders;  // PATH, in order
};

// The folders of a PATH value (":"-separated; an empty entry is the current folder).
std::vector<std::filesystem::path> SplitPath(const std::string& path);

std::optional<std::filesystem::path> FindProgram(const std::string& name,
                                                 const SearchPlaces& places, const PathMap& paths);

}  // namespace palvero::posix
