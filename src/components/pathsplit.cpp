#include "components/pathsplit.h"

#include "platform/codepage.h"

namespace mirut {
namespace {

bool IsSeparator(unsigned char c) { return c == '\\' || c == '/'; }

std::string Cut(std::string_view piece, std::size_t limit) {
  return std::string(piece.substr(0, limit));
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  return SplitPath(path, platform::IsSystemLeadByte, platform::SystemPathLimits());
}

PathParts SplitPath(std::string_view path, LeadBytePredicate isLeadByte,
                    const platform::PathLimits& limits) {
  path = path.substr(0, limits.path);
  const std::size_t size = path.size();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(path[i]); };

  std::size_t driveEnd = 0;
  if (size >= 2 && path[1] == ':' && !isLeadByte(byte(0))) driveEnd = 2;

  // One pass over whole characters: the trail byte of a double-byte character is skipped with
  // its lead, so it never counts as a separator, dot or wildcard.
  std::size_t lastStart = driveEnd;  // where the last component begins
  std::size_t lastDot = std::string_view::npos;
  bool wildcard = false;
  for (std::size_t i = driveEnd; i < size; ++i) {
    const unsigned char c = byte(i);
    if (isLeadByte(c)) {
      ++i;  // a lead byte cut off at the very end simply stands alone
      continue;
    }
    if (IsSeparator(c)) {
      lastStart = i + 1;
      lastDot = std::string_view::npos;
      wildcard = false;
    } else if (c == '.') {
      lastDot = i;
    } else if (c == '*' || c == '?') {
      wildcard = true;
    }
  }

  std::string_view directory = path.substr(driveEnd, lastStart - driveEnd);
  std::string_view last = path.substr(lastStart);
  std::string_view name, extension;
  if (last == "." || last == "..") {
    directory = path.substr(driveEnd);
  } else if (lastDot != std::string_view::npos) {
    name = path.substr(lastStart, lastDot - lastStart);
    extension = path.substr(lastDot);
  } else {
    name = last;
  }

  PathParts parts;
  parts.drive = Cut(path.substr(0, driveEnd), limits.drive);
  parts.directory = Cut(directory, limits.directory);
  parts.name = Cut(name, limits.name);
  parts.extension = Cut(extension, limits.extension);
  parts.wildcard = wildcard;
  return parts;
}

}  // namespace mirut
