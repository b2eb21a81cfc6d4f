#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/file_util.h"
#include "platform/win32/wide_text.h"

// The core's paths are UTF-8; what the system hands out in UTF-16 is converted here, checked
// whole: a name that no UTF-8 can spell is left out rather than passed on altered, since nothing
// could open it by that name.
namespace mirut::platform {
namespace {

using win32::ToUtf8;
using win32::ToWide;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "X:\..." or "\\server\share\...": a relative value would name a different folder in every
// working directory.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// path without the separators it ends in. No byte of a UTF-8 sequence but its first is below
// 0x80, so a separator byte is always a separator and never part of a character.
std::string WithoutTrailingSeparators(const std::string& path) {
  const std::size_t last = path.find_last_not_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && WithoutTrailingSeparators(path).size() < path.size();
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = win32::AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> LocalAppData() {
  // The variable wins where it names a folder, as it does for every program of the user's.
  const DWORD needed = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (needed > 0) {
    std::wstring value(needed, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), needed);
    if (n > 0 && n < needed) {
      value.resize(n);
      if (std::optional<std::string> text = ToUtf8(value); text && IsAbsolute(*text)) return text;
    }
  }
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return std::nullopt;
  }
  return ToUtf8(std::wstring_view(folder, ::wcsnlen(folder, MAX_PATH)));
}

// Case as the file system sees it: without regard to it, by the same rule for every name.
std::wstring UpperCase(const std::wstring& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return text;
  std::wstring upper(text.size(), L'\0');
  const int n = ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(),
                               static_cast<int>(text.size()), upper.data(),
                               static_cast<int>(upper.size()));
  return n == static_cast<int>(text.size()) ? upper : text;
}

// The path the system resolves handle to, links and short names undone, without the "\\?\"
// that it puts in front.
std::optional<std::wstring> FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    if (n < path.size()) {
      path.resize(n);
      if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
      if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
      return path;
    }
    path.assign(n + 1, L'\0');  // too small: n is the size needed
  }
  return std::nullopt;
}

}  // namespace

std::string UserDataDir() {
  std::optional<std::string> base = LocalAppData();
  if (!base || base->empty()) return "";
  if (!EndsWithSeparator(*base)) *base += '\\';
  return *base + "mirut_e";
}

char PathSeparator() { return '\\'; }

bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return false;
  if (IsFolder(dir)) return true;
  const std::string folder = WithoutTrailingSeparators(dir);
  const std::optional<std::string> parent = win32::FolderOf(folder);
  // The parent ends in its separator and is shorter, or this is a root that is not there.
  if (folder.empty() || !parent || WithoutTrailingSeparators(*parent).size() >= folder.size()) {
    return false;
  }
  if (!MakeFolders(*parent)) return false;
  // The user's own data folder is private to the user already; a new folder inherits that.
  win32::CreateFolder(folder);
  return IsFolder(folder);
}

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (dir.empty()) return names;
  const std::string pattern = EndsWithSeparator(dir) ? dir + "*" : dir + "\\*";
  const std::optional<std::wstring> wide = ToWide(pattern);
  if (!wide || !win32::FitsPathLimit(pattern)) return names;
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::size_t units = ::wcsnlen(entry.cFileName, MAX_PATH);
    const std::wstring_view name(entry.cFileName, units);
    if (name == L"." || name == L"..") continue;
    if (std::optional<std::string> text = ToUtf8(name)) names.push_back(*text);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

std::optional<FileState> RegularFileState(const std::string& path) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = win32::FileInfo(path);
  if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  // FILETIME counts 100 ns from 1601.
  constexpr std::int64_t kFrom1601To1970 = 116444736000000000;
  const auto written = static_cast<std::int64_t>((std::uint64_t{info->ftLastWriteTime.dwHighDateTime} << 32) |
                                                 info->ftLastWriteTime.dwLowDateTime);
  return FileState{(std::uint64_t{info->nFileSizeHigh} << 32) | info->nFileSizeLow,
                   (written - kFrom1601To1970) * 100};
}

bool AreOneFile(const std::string& a, const std::string& b) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> ia = win32::FileInfo(a);
  const std::optional<BY_HANDLE_FILE_INFORMATION> ib = win32::FileInfo(b);
  return ia && ib && win32::SameFile(*ia, *ib);
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  win32::Handle file(win32::OpenPath(path, FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  const std::optional<std::wstring> final = FinalPath(file.get());
  if (!final) return std::nullopt;
  // Upper case, so that names differing only in case (which name one file) give one path.
  return ToUtf8(UpperCase(*final));
}

std::optional<std::string> CanonicalName(const std::string& path) {
  if (std::optional<std::string> existing = CanonicalPath(path)) return existing;
  if (win32::KindOf(path) != win32::Kind::kMissing) return std::nullopt;
  const std::optional<win32::FullName> full = win32::FullNameOf(path);
  if (!full) return std::nullopt;
  std::string folder = full->folder;
  // A root keeps its separator: "C:" alone is the drive's current folder.
  if (folder.size() > 3) folder = WithoutTrailingSeparators(folder);
  std::optional<std::string> canonical = CanonicalPath(folder);
  const std::optional<std::wstring> name = ToWide(full->name);
  const std::optional<std::string> upper = name ? ToUtf8(UpperCase(*name)) : std::nullopt;
  if (!canonical || !upper || upper->empty()) return std::nullopt;
  if (!EndsWithSeparator(*canonical)) *canonical += '\\';
  return *canonical + *upper;
}

}  // namespace mirut::platform
