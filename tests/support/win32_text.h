#pragma once

// UTF-16 for the Win32 tests' own system calls. Made here rather than by the code under test, so
// that a fault in its conversion shows instead of cancelling out.
#include <windows.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mirut::test {

// utf8 in UTF-16; throws (failing the test) when a fixture is not valid UTF-8.
inline std::wstring ToUtf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (utf8.size() > INT_MAX) throw std::length_error("fixture text too long");
  const int length = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (units <= 0) throw std::invalid_argument("fixture text is not UTF-8");
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), units);
  return wide;
}

// wide in UTF-8; throws when it is not valid UTF-16.
inline std::string FromUtf16(std::wstring_view wide) {
  if (wide.empty()) return {};
  if (wide.size() > INT_MAX) throw std::length_error("text too long");
  const int units = static_cast<int>(wide.size());
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) throw std::invalid_argument("text is not UTF-16");
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

// arg quoted for a command line, so that the child's C runtime splits it back out as it was.
inline std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// path in the "\\?\" form, which the system takes at any length, for fixtures deeper than
// MAX_PATH; made absolute first, since that form is taken as it stands. Paths not on a drive
// (devices, pipes) come back as they are.
inline std::wstring LongPath(const std::string& path) {
  const std::wstring wide = ToUtf16(path);
  if (wide.empty()) return wide;
  const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::wstring full(needed, L'\0');
  const DWORD n = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (n == 0 || n >= needed) return wide;
  full.resize(n);
  const bool onDrive = full.size() >= 3 && full[1] == L':' && full[2] == L'\\';
  return onDrive ? L"\\\\?\\" + full : wide;
}

}  // namespace mirut::test
