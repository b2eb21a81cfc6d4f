/*
 * Writes UTF-8 text to a standard handle in the form its receiver reads. Write tells the cases
 * apart: a console gets UTF-16, while a file or pipe gets bytes with CR LF, in the console's
 * output code page or, once utf8WhenRedirected is set, in UTF-8. Both output streams share that
 * flag, and it affects only later writes, so UseUtf8WhenRedirected has to come before the first
 * output.
 */
#include "cli/console.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

namespace mirut::cli {

namespace {

bool utf8WhenRedirected = false;

std::wstring Widen(std::string_view utf8) {
  // The system call reports a length of 0 as an error and takes its length as an int, so both
  // limits are settled before it.
  if (utf8.empty() || utf8.size() > INT_MAX) return {};
  const int length = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), units) != units) return {};
  return wide;
}

// Files and pipes are read by programs of the system, whose lines end in CR LF.
template <typename String>
String WithCrLf(const String& text) {
  String lines;
  // Room for one added '\r' in 16 characters; text with shorter lines just makes the string grow.
  lines.reserve(text.size() + text.size() / 16);
  for (const auto c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

bool WriteBytes(HANDLE h, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    // A call may take less than the chunk, so done moves by what was written. Success with nothing
    // written counts as a failure, or the loop would never end.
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
  // The handle is null when the process was given no such stream.
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  DWORD mode = 0;
  // The call succeeds only for a console, and that is all it is asked for; the mode goes unused.
  // Console text keeps its plain '\n'.
  if (::GetConsoleMode(h, &mode)) return WriteConsole(h, Widen(utf8));
  if (utf8WhenRedirected) return WriteBytes(h, WithCrLf(std::string(utf8)));

  const std::wstring lines = WithCrLf(Widen(utf8));
  // Nothing to write is a success; the conversion below would report zero units as an error.
  if (lines.empty()) return true;
  UINT codePage = ::GetConsoleOutputCP();
  // With no console at all, the code page a console opened for it would start in.
  if (codePage == 0) codePage = ::GetOEMCP();
  if (lines.size() > INT_MAX) return false;
  const int units = static_cast<int>(lines.size());
  // With flags 0, a character that the code page lacks is replaced by a substitute instead of
  // failing the whole write.
  const int n = ::WideCharToMultiByte(codePage, 0, lines.data(), units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  std::string bytes(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(codePage, 0, lines.data(), units, bytes.data(), n, nullptr, nullptr) != n) return false;
  return WriteBytes(h, bytes);
}

}  // namespace

void UseUtf8WhenRedirected() { utf8WhenRedirected = true; }

bool WriteOut(std::string_view utf8) { return Write(STD_OUTPUT_HANDLE, utf8); }
bool WriteErr(std::string_view utf8) { return Write(STD_ERROR_HANDLE, utf8); }

}  // namespace mirut::cli
