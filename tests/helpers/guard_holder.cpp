// Holds the single-instance guard like a running copy of the tool would, until killed or until
// its standard input closes. Prints "held" once it has the guard, "busy" if another copy had it.
#include <cstdio>

#include "platform/instance_guard.h"

int main() {
  const bool mine = !mirut::platform::OpenGuard("AppMutex") && mirut::platform::CreateGuard("AppMutex");
  std::puts(mine ? "held" : "busy");
  std::fflush(stdout);
  if (!mine) return 1;
  while (std::getchar() != EOF) {
  }
  return 0;
}
