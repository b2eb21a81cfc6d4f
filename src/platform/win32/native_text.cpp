#include "platform/native_text.h"

#include <windows.h>

#include <climits>

namespace mirut::platform {
namespace {

// text from one code page to another, through UTF-16; text as it was when it does not convert.
std::string Recode(std::string_view text, UINT from, UINT to) {
  if (text.empty() || text.size() > INT_MAX) return std::string(text);
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(from, 0, text.data(), length, wide.data(), units);
  const int bytes = ::WideCharToMultiByte(to, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string(text);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(to, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

std::string NativeText(std::string_view utf8) { return Recode(utf8, CP_UTF8, CP_ACP); }

std::string Utf8Text(std::string_view native) { return Recode(native, CP_ACP, CP_UTF8); }

}  // namespace mirut::platform
