#include "components/pathsplit.h"

namespace mirut {
namespace {

struct Utf8Char {
  std::size_t bytes;
  std::size_t units;
};

constexpr Utf8Char kIllFormed{1, 1};

// The character that starts at text[i] (i < text.size()) if the bytes from there are a
// well-formed UTF-8 sequence, else the one ill-formed byte.
Utf8Char CharAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b = byte(0);
  if (b < 0x80) return {1, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return kIllFormed;
  }
  if (text.size() - i < length) return kIllFormed;
  if (byte(1) < low || byte(1) > high) return kIllFormed;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return kIllFormed;
  }
  return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

// The bytes of text that fit within limit, in the limits' unit.
std::size_t Fitting(std::string_view text, std::size_t limit, platform::PathUnit unit) {
  if (unit == platform::PathUnit::kByte) return text.size() < limit ? text.size() : limit;
  return Utf8PrefixOfUnits(text, limit);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = CharAt(utf8, i);
    i += c.bytes;
    units += c.units;
  }
  return units;
}

std::size_t Utf8PrefixOfUnits(std::string_view utf8, std::size_t units) {
  std::size_t end = 0;
  std::size_t used = 0;
  while (end < utf8.size()) {
    const Utf8Char c = CharAt(utf8, end);
    if (units - used < c.units) break;  // rounds down: half a surrogate pair is no character
    end += c.bytes;
    used += c.units;
  }
  return end;
}

PathParts SplitPath(std::string_view utf8) { return SplitPath(utf8, platform::SystemPathLimits()); }

PathParts SplitPath(std::string_view utf8, const platform::PathLimits& limits) {
  const std::string_view path = utf8.substr(0, Fitting(utf8, limits.path, limits.unit));
  const std::size_t size = path.size();
  const auto cut = [&](std::string_view piece, std::size_t limit) {
    return std::string(piece.substr(0, Fitting(piece, limit, limits.unit)));
  };

  // No ':' is the second byte of a UTF-8 character, so none needs the byte before it looked at.
  const std::size_t driveEnd = size >= 2 && path[1] == ':' ? 2 : 0;

  // The separators, dots and wildcards are ASCII, which stands for itself in UTF-8: the bytes
  // can be read one by one.
  std::size_t lastStart = driveEnd;  // where the last component begins
  std::size_t lastDot = std::string_view::npos;
  bool wildcard = false;
  for (std::size_t i = driveEnd; i < size; ++i) {
    const char c = path[i];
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
  const std::string_view last = path.substr(lastStart);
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
  parts.drive = cut(path.substr(0, driveEnd), limits.drive);
  parts.directory = cut(directory, limits.directory);
  parts.name = cut(name, limits.name);
  parts.extension = cut(extension, limits.extension);
  parts.wildcard = wildcard;
  return parts;
}

}  // namespace mirut
