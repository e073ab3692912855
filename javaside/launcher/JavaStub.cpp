// java.exe and javaw.exe of the demonstration's private runtime (bin\): a Linux JDK's java
// cannot be copied elsewhere (it finds its libraries relative to itself), and the launcher
// copies bin\java.exe into the system folder. This small program can be copied anywhere: it
// replaces itself by the JDK's java named when it was built (PALVERO_JAVA), keeping its
// process id and passing its arguments on. No shell takes part. javaw is java on Linux.
#include <unistd.h>

#include <cstdio>
#include <vector>

#ifndef PALVERO_JAVA
#error "build with -DPALVERO_JAVA=\"/path/to/jdk/bin/java\""
#endif

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  args.push_back(nullptr);
  args[0] = const_cast<char*>(PALVERO_JAVA);
  ::execv(PALVERO_JAVA, args.data());
  std::perror(PALVERO_JAVA);
  return 127;
}
