#include "platform/path_limits.h"

namespace mirut::platform {

PathLimits SystemPathLimits() { return kWin32PathLimits; }

}  // namespace mirut::platform
