// The narrow set of machine operations the launcher's logic is written against. A build picks
// one implementation: win32/, posix/, or the simulated one in sim/ for the logic tests.
#pragma once

#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/Installation.h"
#include "platform/Processes.h"
#include "platform/ProfileFile.h"
#include "platform/Registry.h"
#include "platform/Sockets.h"
#include "platform/SystemInfo.h"
#include "platform/Trace.h"

namespace palvero {

struct Platform {
  Desktop& desktop;
  Processes& processes;
  ProfileFile& profile;
  SystemInfo& system;
  Registry& registry;
  FileSystem& files;
  Sockets& sockets;
  TraceSink& trace;
  Installation& installation;
};

}  // namespace palvero
