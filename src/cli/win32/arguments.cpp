/*
 * Converts the wide arguments to UTF-8 and refuses those that are not well-formed UTF-16.
 * LoneSurrogate runs first, so that the message can name the offending unit; Utf8 then converts
 * strictly. The loop goes on after a problem: args is filled in either case, and the return value
 * tells whether to use it as a command line.
 */
#include "cli/arguments.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

namespace mirut::cli {

namespace {

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Where the first surrogate without its pair stands; npos when there is none.
std::size_t LoneSurrogate(std::wstring_view wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      // Steps over the low half of a good pair, which would otherwise be taken for a lone one.
      ++i;
    } else if (IsHighSurrogate(wide[i]) || IsLowSurrogate(wide[i])) {
      return i;
    }
  }
  return std::wstring_view::npos;
}

// Nothing when the system will not convert it whole: no character is ever replaced.
std::optional<std::string> Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  // The API counts in int. One UTF-16 unit becomes at most three UTF-8 bytes, so this bound keeps
  // the result's length within int as well.
  if (wide.size() > INT_MAX / 4) return std::nullopt;
  const int units = static_cast<int>(wide.size());
  // Without a buffer the call only returns the size needed; the second call must then fill exactly
  // that many bytes.
  const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, out.data(), n, nullptr, nullptr) != n)
    return std::nullopt;
  return out;
}

// The argument as the message shows it, each lone surrogate as the replacement character.
std::string Shown(std::wstring_view wide) {
  std::wstring readable(wide);
  // Each pass replaces one surrogate, and U+FFFD is not one itself, so the search ends and leaves
  // nothing for Utf8 to reject on that account.
  for (std::size_t at; (at = LoneSurrogate(readable)) != std::wstring::npos;) readable[at] = 0xFFFD;
  return Utf8(readable).value_or("");
}

}  // namespace

bool Utf8Arguments(int argc, const wchar_t* const* argv, std::vector<std::string>& args, std::string& problem) {
  args.clear();
  problem.clear();
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view wide(argv[i]);
    std::optional<std::string> utf8;
    if (const std::size_t at = LoneSurrogate(wide); at != std::wstring_view::npos) {
      // Only the first problem is kept, with its argument counted from 1 after the program's name.
      if (problem.empty()) {
        char unit[8];
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(wide[at]));
        problem = std::to_string(i) + " 番目の引数「" + Shown(wide) + "」には対のないサロゲート（U+" + unit +
                  "）があり、文字として読めません。";
      }
    } else if (!(utf8 = Utf8(wide))) {
      if (problem.empty()) problem = std::to_string(i) + " 番目の引数を UTF-8 に変換できませんでした。";
    }
    // A failed argument keeps its place as an empty string, so the others stay in position for
    // RefuseCommandLine, which main gives args to.
    args.push_back(utf8.value_or(""));
  }
  return problem.empty();
}

}  // namespace mirut::cli
