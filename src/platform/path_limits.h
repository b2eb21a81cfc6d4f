#pragma once

#include <cstddef>

namespace mirut::platform {

// How many bytes of a path, and of each of its pieces, the path split looks at.
struct PathLimits {
  std::size_t path;
  std::size_t drive;
  std::size_t directory;
  std::size_t name;
  std::size_t extension;
};

// The sizes of the Windows path API (MAX_PATH and the split buffers, without their NUL).
inline constexpr PathLimits kWin32PathLimits{260, 2, 255, 255, 255};

// The limits of the platform the program runs on; no path the file system accepts is cut.
PathLimits SystemPathLimits();

}  // namespace mirut::platform
