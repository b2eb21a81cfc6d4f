#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/path_limits.h"

namespace mirut {

// A path taken apart as drive ("C:"), directory (up to and including the last '\' or '/'),
// file name and extension (from the last '.' of the last component). Joined in that order the
// pieces give the path back, as far as the limits let them through.
struct PathParts {
  std::string drive;
  std::string directory;
  std::string name;
  std::string extension;
  bool wildcard = false;  // a '*' or '?' in the last component

  bool HasDrive() const { return !drive.empty(); }
  bool HasDirectory() const { return !directory.empty(); }
  bool HasName() const { return !name.empty(); }
  bool HasExtension() const { return !extension.empty(); }

  // Drive, directory and file name: the path with its extension taken off.
  std::string WithoutExtension() const { return drive + directory + name; }
};

// Splits a UTF-8 path within the system's path limits.
PathParts SplitPath(std::string_view utf8);

// Splits a UTF-8 path within limits. Every byte of a UTF-8 character beyond ASCII is 0x80 or
// above, so none is taken for a separator, dot or wildcard; the pieces are UTF-8 and a piece cut
// to its limit is cut between characters.
PathParts SplitPath(std::string_view utf8, const platform::PathLimits& limits);

// UTF-16 code units of UTF-8 text, as the W functions count them: two for a character beyond
// U+FFFF, one for any other. A byte that starts no well-formed UTF-8 sequence (a stray or cut
// sequence, an overlong form, a surrogate) counts as one unit, the replacement character it
// would become, and is never read past the end.
std::size_t Utf16Length(std::string_view utf8);

// The bytes of the longest beginning of utf8 that is whole characters of at most units UTF-16
// code units: a character that would not fit whole is left out.
std::size_t Utf8PrefixOfUnits(std::string_view utf8, std::size_t units);

}  // namespace mirut
