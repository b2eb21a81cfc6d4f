#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/codepage.h"
#include "platform/win32/file_util.h"

// The core's paths are in the code page of the file APIs. Where the system hands out names in
// UTF-16 they are converted here, checked whole: a name the code page cannot spell is left out
// rather than passed on with "?" in it, since no A function could open it.
namespace mirut::platform {
namespace {

UINT FileApiCodePage() { return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

std::wstring Wide(const std::string& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return {};
  const int length = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(FileApiCodePage(), MB_ERR_INVALID_CHARS, text.data(),
                                          length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(FileApiCodePage(), MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                        units);
  return wide;
}

std::optional<std::string> Narrow(const wchar_t* wide, std::size_t units) {
  if (units == 0) return std::string();
  if (units > 0x7FFFFFFF) return std::nullopt;
  const int n = static_cast<int>(units);
  BOOL lossy = FALSE;
  const int bytes = ::WideCharToMultiByte(FileApiCodePage(), WC_NO_BEST_FIT_CHARS, wide, n, nullptr,
                                          0, nullptr, &lossy);
  if (bytes <= 0 || lossy) return std::nullopt;
  std::string text(static_cast<std::size_t>(bytes), '\0');
  ::WideCharToMultiByte(FileApiCodePage(), WC_NO_BEST_FIT_CHARS, wide, n, text.data(), bytes,
                        nullptr, nullptr);
  return text;
}

std::optional<std::string> Narrow(const std::wstring& wide) { return Narrow(wide.data(), wide.size()); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// "X:\..." or "\\server\share\...": a relative value would name a different folder in every
// working directory.
bool IsAbsolute(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// path without the separators it ends in, read character by character: the trail byte of a
// double-byte character may be '\' (ソ is 83 5C).
std::string WithoutTrailingSeparators(const std::string& path) {
  std::size_t keep = 0;
  for (std::size_t i = 0; i < path.size();) {
    const bool pair = IsSystemLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size();
    const std::size_t next = i + (pair ? 2 : 1);
    if (pair || !IsSeparator(path[i])) keep = next;
    i = next;
  }
  return path.substr(0, keep);
}

bool EndsWithSeparator(const std::string& path) {
  return !path.empty() && WithoutTrailingSeparators(path).size() < path.size();
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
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
      if (std::optional<std::string> text = Narrow(value); text && IsAbsolute(*text)) return text;
    }
  }
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return std::nullopt;
  }
  return Narrow(folder, ::wcsnlen(folder, MAX_PATH));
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
  ::CreateDirectoryA(folder.c_str(), nullptr);
  return IsFolder(folder);
}

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  if (dir.empty()) return names;
  const std::wstring pattern = Wide(EndsWithSeparator(dir) ? dir + "*" : dir + "\\*");
  if (pattern.empty()) return names;
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::size_t units = ::wcsnlen(entry.cFileName, MAX_PATH);
    const std::wstring_view name(entry.cFileName, units);
    if (name == L"." || name == L"..") continue;
    if (std::optional<std::string> text = Narrow(entry.cFileName, units)) names.push_back(*text);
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
  win32::Handle file(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  const std::optional<std::wstring> final = FinalPath(file.get());
  if (!final) return std::nullopt;
  // Upper case, so that names differing only in case (which name one file) give one path.
  return Narrow(UpperCase(*final));
}

std::optional<std::string> CanonicalName(const std::string& path) {
  if (std::optional<std::string> existing = CanonicalPath(path)) return existing;
  if (win32::KindOf(path) != win32::Kind::kMissing) return std::nullopt;
  // The system finds the last component itself, double-byte characters of the code page and all.
  const DWORD needed = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<char> full(needed + 1, '\0');
  char* name = nullptr;
  const DWORD n = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  if (n == 0 || n >= full.size() || name == nullptr || *name == '\0') return std::nullopt;
  std::string folder(full.data(), static_cast<std::size_t>(name - full.data()));
  // A root keeps its separator: "C:" alone is the drive's current folder.
  if (folder.size() > 3) folder = WithoutTrailingSeparators(folder);
  std::optional<std::string> canonical = CanonicalPath(folder);
  const std::optional<std::string> upper = Narrow(UpperCase(Wide(name)));
  if (!canonical || !upper || upper->empty()) return std::nullopt;
  if (!EndsWithSeparator(*canonical)) *canonical += '\\';
  return *canonical + *upper;
}

}  // namespace mirut::platform
