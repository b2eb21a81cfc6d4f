#pragma once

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

// Tells whether a byte opens a double-byte character of the code page the path is written in.
using LeadBytePredicate = bool (*)(unsigned char);

// Splits path read in the system's code page, within the system's path limits.
PathParts SplitPath(std::string_view path);

// Splits path read in the code page whose lead bytes isLeadByte names, within limits.
PathParts SplitPath(std::string_view path, LeadBytePredicate isLeadByte,
                    const platform::PathLimits& limits);

}  // namespace mirut
