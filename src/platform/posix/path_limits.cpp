/*
 * Reports the path limits in bytes from PATH_MAX and NAME_MAX.
 */
#include "platform/path_limits.h"

#include <climits>

namespace mirut::platform {

PathLimits SystemPathLimits() { return {PathUnit::kByte, PATH_MAX, 2, PATH_MAX, NAME_MAX, NAME_MAX}; }

}  // namespace mirut::platform
