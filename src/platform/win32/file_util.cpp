#include "platform/win32/file_util.h"

#include <cstddef>
#include <cstring>
#include <cwchar>

#include "platform/file_buffer.h"
#include "platform/win32/file_io_hooks.h"
#include "platform/win32/wide_text.h"

namespace mirut::platform::win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most one ReadFile or WriteFile is asked for: their counts are 32-bit.
constexpr std::size_t kChunk = std::size_t{1} << 20;

DWORD ChunkOf(std::size_t left) { return static_cast<DWORD>(left < kChunk ? left : kChunk); }

// path as the W functions take it; nullopt, with the system's error for such a name set, when
// it is refused.
std::optional<std::wstring> SystemPath(const std::string& path) {
  std::optional<std::wstring> wide = ToWide(path);
  if (!wide) {
    ::SetLastError(ERROR_INVALID_NAME);
  } else if (wide->size() > MAX_PATH - 1) {
    ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    wide.reset();
  }
  return wide;
}

// The program's files beside a save, in forms a person would hardly give a file: a new file
// being written, "~mirut_e-" + 16 upper-case hexadecimal digits + ".new.tmp", and a save moved
// aside while the write checks it, the same with ".old." + the save's name + ".tmp".
constexpr std::string_view kTempPrefix = "~mirut_e-";
constexpr std::string_view kNewSuffix = ".new.tmp";
constexpr std::string_view kAsideInfix = ".old.";
constexpr std::string_view kAsideSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Different in every attempt, in every process and at every start.
std::uint64_t NextUnique() {
  static std::uint64_t state = [] {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart) ^
           (std::uint64_t{::GetCurrentProcessId()} << 32) ^ ::GetTickCount64();
  }();
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::string UniquePrefix() {
  static const char kHex[] = "0123456789ABCDEF";
  const std::uint64_t unique = NextUnique();
  std::string name(kTempPrefix);
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(unique >> shift) & 0xF];
  return name;
}

// The part of name after the prefix and its digits; nullopt when it does not start so.
std::optional<std::string_view> AfterUniquePrefix(std::string_view name) {
  if (name.size() < kTempPrefix.size() + kTempDigits) return std::nullopt;
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return std::nullopt;
  for (const char c : name.substr(kTempPrefix.size(), kTempDigits)) {
    if (!IsUpperHexDigit(c)) return std::nullopt;
  }
  return name.substr(kTempPrefix.size() + kTempDigits);
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The names of folder's files (no folders, no links) that match the system's pattern.
std::vector<std::string> FilesMatching(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  const std::optional<std::wstring> wide = SystemPath(folder + pattern);
  if (!wide) return names;  // no name of the program's fits there either
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileW(wide->c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::wstring_view units(entry.cFileName, ::wcsnlen(entry.cFileName, MAX_PATH));
    if (std::optional<std::string> name = ToUtf8(units)) names.push_back(std::move(*name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

bool SetEnd(HANDLE file, std::uint64_t length) {
  return SeekTo(file, length) && ::SetEndOfFile(file) != FALSE;
}

bool WriteZeros(HANDLE file, std::uint64_t count) {
  static const unsigned char kZeros[64 * 1024] = {};
  while (count > 0) {
    const std::size_t n = count < sizeof kZeros ? static_cast<std::size_t>(count) : sizeof kZeros;
    if (!WriteAllTo(file, kZeros, n)) return false;
    count -= n;
  }
  return true;
}

}  // namespace

HANDLE OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(wide->c_str(), access, share, nullptr, disposition, flags, nullptr);
}

DWORD AttributesOf(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  return wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

bool DeletePath(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  return wide && ::DeleteFileW(wide->c_str()) != FALSE;
}

bool MovePath(const std::string& from, const std::string& to, DWORD flags) {
  const std::optional<std::wstring> source = SystemPath(from);
  if (!source) return false;
  const std::optional<std::wstring> target = SystemPath(to);
  return target && ::MoveFileExW(source->c_str(), target->c_str(), flags) != FALSE;
}

bool RenameOpenFile(HANDLE file, const std::string& to) {
  const std::optional<std::wstring> target = SystemPath(to);
  if (!target) return false;
  // The name follows the structure, NUL-terminated: some paths of the system read up to it.
  const std::size_t nameBytes = target->size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target->c_str(), nameBytes + sizeof(wchar_t));
  return ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size())) != FALSE;
}

bool CreateFolder(const std::string& path) {
  const std::optional<std::wstring> wide = SystemPath(path);
  return wide && ::CreateDirectoryW(wide->c_str(), nullptr) != FALSE;
}

std::optional<FullName> FullNameOf(const std::string& path) {
  // The system finds the last component itself.
  const std::optional<std::wstring> wide = SystemPath(path);
  if (!wide) return std::nullopt;
  const DWORD needed = ::GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> full(needed + 1, L'\0');
  wchar_t* name = nullptr;
  const DWORD n =
      ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  if (n == 0 || n >= full.size() || name == nullptr || *name == L'\0') return std::nullopt;
  const auto folderUnits = static_cast<std::size_t>(name - full.data());
  std::optional<std::string> folder = ToUtf8(std::wstring_view(full.data(), folderUnits));
  std::optional<std::string> last = ToUtf8(std::wstring_view(name, n - folderUnits));
  if (!folder || !last) return std::nullopt;
  return FullName{std::move(*folder), std::move(*last)};
}

std::optional<BY_HANDLE_FILE_INFORMATION> FileInfo(const std::string& path) {
  // Attribute access alone takes no part in sharing; backup semantics let folders open too.
  Handle file(OpenPath(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return info;
}

Kind KindOf(const std::string& path) {
  Handle file(OpenPath(path, FILE_READ_ATTRIBUTES, kShareAll, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS));
  if (!file.valid()) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Kind::kMissing
                                                                          : Kind::kUnknown;
  }
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Kind::kOther;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return Kind::kUnknown;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::kFolder : Kind::kFile;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::optional<std::string> FolderOf(const std::string& path) {
  std::optional<FullName> full = FullNameOf(path);
  if (!full) return std::nullopt;
  return std::move(full->folder);
}

DWORD SettableAttributes(DWORD attributes) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_TEMPORARY;
  return attributes & kSettable;
}

bool SetSettableAttributes(const std::string& path, DWORD attributes) {
  attributes = SettableAttributes(attributes);
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  const std::optional<std::wstring> wide = SystemPath(path);
  return wide && ::SetFileAttributesW(wide->c_str(), attributes) != FALSE;
}

std::optional<std::size_t> SystemLength(const std::string& path) {
  const std::optional<std::wstring> wide = ToWide(path);
  if (!wide) return std::nullopt;
  return wide->size();
}

bool FitsPathLimit(const std::string& path) {
  const std::optional<std::size_t> length = SystemLength(path);
  return length && *length <= MAX_PATH - 1;
}

bool IsOwnTempName(std::string_view name) {
  const std::optional<std::string_view> rest = AfterUniquePrefix(name);
  return rest && *rest == kNewSuffix;
}

std::optional<std::string> AsideSaveName(std::string_view name) {
  std::optional<std::string_view> rest = AfterUniquePrefix(name);
  if (!rest || rest->substr(0, kAsideInfix.size()) != kAsideInfix || !EndsWith(*rest, kAsideSuffix)) {
    return std::nullopt;
  }
  rest = rest->substr(kAsideInfix.size(), rest->size() - kAsideInfix.size() - kAsideSuffix.size());
  if (rest->empty()) return std::nullopt;
  return std::string(*rest);
}

std::string NewAsideName(const std::string& folder, const std::string& saveName) {
  const std::string name = folder + UniquePrefix() + std::string(kAsideInfix) + saveName +
                           std::string(kAsideSuffix);
  return FitsPathLimit(name) ? name : std::string();
}

std::vector<std::string> AsidesOf(const std::string& folder, const std::string& saveName) {
  std::vector<std::string> found;
  const std::optional<std::wstring> wanted = ToWide(saveName);
  if (!wanted) return found;
  for (const std::string& name :
       FilesMatching(folder, std::string(kTempPrefix) + "*" + std::string(kAsideSuffix))) {
    const std::optional<std::string> of = AsideSaveName(name);
    const std::optional<std::wstring> wide = of ? ToWide(*of) : std::nullopt;
    // Names differing in case alone name one file.
    if (wide && ::CompareStringOrdinal(wide->c_str(), static_cast<int>(wide->size()), wanted->c_str(),
                                       static_cast<int>(wanted->size()), TRUE) == CSTR_EQUAL) {
      found.push_back(folder + name);
    }
  }
  return found;
}

HANDLE CreateOwnTemp(const std::string& folder, std::string& name) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    // The name is made here and checked whole: the system's own temp names come back cut to
    // fit a buffer of MAX_PATH, and a cut name may be any other file.
    name = folder + UniquePrefix() + std::string(kNewSuffix);
    if (!FitsPathLimit(name)) break;
    // Held without sharing for as long as it is in use: another start's clean-up then leaves
    // it alone, and nobody reads it half written. DELETE lets it be renamed while held.
    const HANDLE h = OpenPath(name, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL);
    if (h != INVALID_HANDLE_VALUE) return h;
    const DWORD error = ::GetLastError();
    // Taken (a folder of that name, or a file being deleted, answers access denied): the
    // next name. Anything else is the folder refusing new files.
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
                       (error == ERROR_ACCESS_DENIED &&
                        AttributesOf(name) != INVALID_FILE_ATTRIBUTES);
    if (!taken) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

void RemoveStaleTemps(const std::string& folder) {
  for (const std::string& name :
       FilesMatching(folder, std::string(kTempPrefix) + "*" + std::string(kNewSuffix))) {
    // The pattern also matches other names (and short names); only the exact form is ours. One
    // in use is held without sharing, and then the deletion fails and leaves it. A save moved
    // aside is never removed here: it may be the only copy of that save.
    if (IsOwnTempName(name)) DeletePath(folder + name);
  }
}

bool SeekTo(HANDLE file, std::uint64_t position) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(position);
  return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

bool WriteAllTo(HANDLE file, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    if (!SaveFileIo().write(file, data, ChunkOf(size), &done, nullptr)) return false;
    if (done == 0) return false;  // no progress and no error: a full device rather than a spin
    data += done;
    size -= done;
  }
  return true;
}

bool ReadAllFrom(HANDLE file, std::vector<unsigned char>& out, bool& noMemory) {
  noMemory = false;
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length) || !SeekTo(file, 0)) return false;
  std::vector<unsigned char> bytes;
  if (!SizeForFile(bytes, static_cast<unsigned long long>(length.QuadPart))) {
    noMemory = true;
    return false;
  }
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (!SaveFileIo().read(file, bytes.data() + got, ChunkOf(bytes.size() - got), &n, nullptr)) {
      return false;
    }
    if (n == 0) return false;  // the file ended before its length
    got += n;
  }
  out.swap(bytes);
  return true;
}

bool OverwriteInPlace(HANDLE file, const std::vector<unsigned char>& old,
                      const unsigned char* data, std::size_t size, bool* restored) {
  if (restored) *restored = true;
  // Growth is written as zeros rather than only declared with SetEndOfFile: that alone may give
  // a sparse file (Wine on Linux file systems), and a full disk would show half way through.
  if (!old.empty() && size > old.size()) {
    if (!SeekTo(file, old.size()) || !WriteZeros(file, size - old.size())) {
      SetEnd(file, old.size());
      return false;
    }
  }
  if (SeekTo(file, 0) && WriteAllTo(file, data, size) && SetEnd(file, size) &&
      SaveFileIo().flush(file)) {
    return true;
  }
  const bool back = SeekTo(file, 0) && WriteAllTo(file, old.data(), old.size()) &&
                    SetEnd(file, old.size()) && SaveFileIo().flush(file);
  if (restored) *restored = back;
  return false;
}

}  // namespace mirut::platform::win32
