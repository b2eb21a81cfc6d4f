#pragma once

// The path split as it was when the core kept its strings in the ANSI code page: the path read
// byte by byte in a double-byte code page, its limits counted in bytes. Kept to compare the UTF-8
// split with. And the conversions between code page 932, UTF-8 and UTF-16 by the system's own
// converters (glibc's iconv, or Windows'), to compare with.
#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "components/pathsplit.h"
#include "platform/path_limits.h"

namespace mirut::test {

// Tells whether a byte opens a double-byte character of the code page the path is written in.
using LeadBytePredicate = bool (*)(unsigned char);

constexpr bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

constexpr bool NoLeadBytes(unsigned char) { return false; }

// What the Windows side took in code page 932: MAX_PATH characters of two bytes each.
inline constexpr platform::PathLimits kCp932ByteLimits{platform::PathUnit::kByte, 520, 2, 520, 510, 510};

// The old split: limits.unit is not looked at, every limit is bytes, a piece is cut at its limit
// even inside a character.
inline PathParts SplitPathByBytes(std::string_view path, LeadBytePredicate isLeadByte,
                                  const platform::PathLimits& limits) {
  path = path.substr(0, limits.path);
  const std::size_t size = path.size();
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(path[i]); };
  const auto cut = [](std::string_view piece, std::size_t limit) { return std::string(piece.substr(0, limit)); };

  std::size_t driveEnd = 0;
  if (size >= 2 && path[1] == ':' && !isLeadByte(byte(0))) driveEnd = 2;
  std::size_t lastStart = driveEnd;
  std::size_t lastDot = std::string_view::npos;
  bool wildcard = false;
  for (std::size_t i = driveEnd; i < size; ++i) {
    const unsigned char c = byte(i);
    if (isLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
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

// The name the backup copier gave a split: "" for a wildcard, else drive, directory and name
// (or "~QEVBKUP") with ".BAK".
inline std::string BackUpNameOf(const PathParts& parts) {
  if (parts.wildcard) return "";
  const std::string name = parts.WithoutExtension();
  return (name.empty() ? std::string("~QEVBKUP") : name) + ".BAK";
}

enum class Encoding { kCp932, kUtf8 };

#ifndef _WIN32
// One converter for each direction, opened once (tests run on one thread) and reset before use.
inline iconv_t Converter(const char* to, const char* from) {
  struct Open {
    iconv_t cd;
    Open(const char* t, const char* f) : cd(::iconv_open(t, f)) {}
    ~Open() {
      if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
    }
  };
  static Open fromCp932("UTF-16LE", "CP932"), fromUtf8("UTF-16LE", "UTF-8"), toCp932("CP932", "UTF-16LE"),
      toUtf8("UTF-8", "UTF-16LE");
  const std::string_view t(to), f(from);
  const Open& open = f == "CP932" ? fromCp932 : f == "UTF-8" ? fromUtf8 : t == "CP932" ? toCp932 : toUtf8;
  if (open.cd != reinterpret_cast<iconv_t>(-1)) ::iconv(open.cd, nullptr, nullptr, nullptr, nullptr);
  return open.cd;
}
#endif

// text as UTF-16, or nullopt when it is not well-formed in its encoding (a cut or stray
// sequence, or a character the encoding does not have).
inline std::optional<std::u16string> ToUtf16(std::string_view text, Encoding from) {
  if (text.empty()) return std::u16string();
#ifdef _WIN32
  const UINT page = from == Encoding::kCp932 ? 932 : CP_UTF8;
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  if (::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n) != n) return std::nullopt;
  return std::u16string(wide.begin(), wide.end());
#else
  iconv_t cd = Converter("UTF-16LE", from == Encoding::kCp932 ? "CP932" : "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  std::u16string units;
  for (const char* p = out.data(); p + 1 < outPtr; p += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
  }
  return units;
#endif
}

// UTF-16 text in an encoding, or nullopt when it holds a character the encoding does not have
// or half a surrogate pair.
inline std::optional<std::string> FromUtf16(std::u16string_view units, Encoding to) {
  if (units.empty()) return std::string();
#ifdef _WIN32
  const std::wstring wide(units.begin(), units.end());
  const int size = static_cast<int>(wide.size());
  const bool utf8 = to == Encoding::kUtf8;
  const UINT page = utf8 ? CP_UTF8 : 932;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* usedDefault = utf8 ? nullptr : &defaulted;
  const int n = ::WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, usedDefault);
  if (n <= 0 || defaulted) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(page, flags, wide.data(), size, out.data(), n, nullptr, usedDefault) != n || defaulted) {
    return std::nullopt;
  }
  return out;
#else
  iconv_t cd = Converter(to == Encoding::kCp932 ? "CP932" : "UTF-8", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string in;
  for (const char16_t u : units) {
    in.push_back(static_cast<char>(u & 0xFF));
    in.push_back(static_cast<char>(u >> 8));
  }
  std::string out(units.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  if (r == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
#endif
}

inline std::optional<std::string> Convert(std::string_view text, Encoding from, Encoding to) {
  const std::optional<std::u16string> units = ToUtf16(text, from);
  if (!units) return std::nullopt;
  return FromUtf16(*units, to);
}

}  // namespace mirut::test
