/*
 * Converts text between UTF-8 and UTF-16 in two passes of the system converter: one without a
 * buffer measures the result, the next fills a string of exactly that size.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <climits>

namespace mirut::platform::win32 {

std::optional<std::wstring> ToWide(std::string_view utf8) {
  // The converter rejects a length of 0, so an empty text must succeed here.
  if (utf8.empty()) return std::wstring();
  if (utf8.size() > INT_MAX || utf8.find('\0') != std::string_view::npos) return std::nullopt;
  const int length = static_cast<int>(utf8.size());
  // The explicit length keeps a terminator out of the count: the two bytes of "é" give 1 unit.
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(),
                            units) != units) {
    return std::nullopt;
  }
  return wide;
}

std::optional<std::string> ToUtf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // Unlike in ToWide, an embedded NUL passes and is converted.
  if (wide.size() > INT_MAX) return std::nullopt;
  const int units = static_cast<int>(wide.size());
  const int bytes = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units,
                                          nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, utf8.data(), bytes,
                            nullptr, nullptr) != bytes) {
    return std::nullopt;
  }
  return utf8;
}

}  // namespace mirut::platform::win32
