#pragma once

#include <cstddef>

namespace mirut::platform {

// What the limits of a path count.
enum class PathUnit {
  kByte,   // bytes, as POSIX counts a name
  kUtf16,  // UTF-16 code units of the UTF-8 path, as the W functions of Windows count it
};

// How much of a path, and of each of its pieces, the path split looks at.
struct PathLimits {
  PathUnit unit;
  std::size_t path;
  std::size_t drive;
  std::size_t directory;
  std::size_t name;
  std::size_t extension;
};

// The Windows path API: MAX_PATH units of the path, 255 (the split buffers without their NUL) of
// a name or an extension. The directory is only held to the path's limit: the longest path the
// system takes (MAX_PATH - 1 units) may have a directory of 256, and a directory cut short would
// give the backup a name in another folder, perhaps another file's.
inline constexpr PathLimits kWin32PathLimits{PathUnit::kUtf16, 260, 2, 260, 255, 255};

// The limits of the platform the program runs on; no path the file system accepts is cut.
PathLimits SystemPathLimits();

}  // namespace mirut::platform
