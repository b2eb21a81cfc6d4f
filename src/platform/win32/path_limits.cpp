#include "platform/path_limits.h"

namespace mirut::platform {

// Paths reach the system through the W functions, whatever the ANSI code page is.
PathLimits SystemPathLimits() { return kWin32PathLimits; }

}  // namespace mirut::platform
