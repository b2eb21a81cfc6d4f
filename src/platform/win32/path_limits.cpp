#include "platform/path_limits.h"

#include <windows.h>

namespace mirut::platform {

// The A functions take names of up to MAX_PATH characters of the ANSI code page, which in a
// double-byte code page are up to twice as many bytes. Cut at MAX_PATH bytes, a longer name that
// the system takes would give the backup a name somewhere else, perhaps another file's.
PathLimits SystemPathLimits() {
  CPINFO info{};
  const std::size_t width = ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 0 ? info.MaxCharSize : 2;
  const std::size_t path = kWin32PathLimits.path * width;
  const std::size_t piece = kWin32PathLimits.name * width;
  return {path, kWin32PathLimits.drive, path, piece, piece};
}

}  // namespace mirut::platform
