#pragma once

#include <string>

namespace mirut::platform {

// A named presence marker between the processes of one user. It exists exactly as long as the
// process that created it; its existence, not any ownership, says that a copy is running.

// True when some process currently holds a guard of this name.
bool OpenGuard(const std::string& name);

// Creates the guard and keeps it until this process ends. False when another process holds it
// already, which is how the loser of two simultaneous starts learns of the winner.
bool CreateGuard(const std::string& name);

}  // namespace mirut::platform
