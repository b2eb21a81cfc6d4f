#include "cli/console.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

namespace mirut::cli {

namespace {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int length = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units);
  return wide;
}

bool WriteBytes(HANDLE h, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool WriteConsole(HANDLE h, const std::wstring& wide) {
  std::size_t done = 0;
  while (done < wide.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!::WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

bool Write(DWORD which, std::string_view utf8) {
  const HANDLE h = ::GetStdHandle(which);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  const std::wstring wide = Widen(utf8);
  DWORD mode = 0;
  if (::GetConsoleMode(h, &mode)) return WriteConsole(h, wide);

  std::wstring lines;
  lines.reserve(wide.size() + wide.size() / 16);
  for (const wchar_t c : wide) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  if (lines.empty()) return true;
  UINT codePage = ::GetConsoleOutputCP();
  if (codePage == 0) codePage = ::GetACP();
  if (lines.size() > INT_MAX) return false;
  const int units = static_cast<int>(lines.size());
  const int n = ::WideCharToMultiByte(codePage, 0, lines.data(), units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, 0, lines.data(), units, bytes.data(), n, nullptr, nullptr);
  return WriteBytes(h, bytes);
}

}  // namespace

bool WriteOut(std::string_view utf8) { return Write(STD_OUTPUT_HANDLE, utf8); }
bool WriteErr(std::string_view utf8) { return Write(STD_ERROR_HANDLE, utf8); }

}  // namespace mirut::cli
