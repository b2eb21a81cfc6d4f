#include "platform/folders.h"

#include <windows.h>

#include <cstdlib>

#include "platform/codepage.h"

// Paths are ANSI strings of the system's code page, as everywhere in the core on Windows: a
// trail byte of a double-byte character may equal '\', so they are walked character by character.
namespace mirut::platform {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string UserDataDir() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (!local || !*local) return "";
  std::string dir = local;
  if (!IsSeparator(dir.back())) dir += '\\';
  return dir + "mirut_e";
}

char PathSeparator() { return '\\'; }

bool MakeFolders(const std::string& dir) {
  if (dir.empty()) return false;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    if (IsSystemLeadByte(static_cast<unsigned char>(dir[i]))) {
      ++i;
      continue;
    }
    if (i > 0 && IsSeparator(dir[i]) && dir[i - 1] != ':' && !IsSeparator(dir[i - 1])) {
      const std::string prefix = dir.substr(0, i);
      if (!IsFolder(prefix)) ::CreateDirectoryA(prefix.c_str(), nullptr);
    }
  }
  if (!IsFolder(dir)) ::CreateDirectoryA(dir.c_str(), nullptr);
  return IsFolder(dir);
}

std::vector<std::string> ListFolder(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE find = ::FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileA(find, &entry));
  ::FindClose(find);
  return names;
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const DWORD need = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return std::nullopt;
  std::string full(need, '\0');
  const DWORD got = ::GetFullPathNameA(path.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return std::nullopt;
  full.resize(got);
  // The long form of every piece, which also tells whether the file is there.
  const DWORD longNeed = ::GetLongPathNameA(full.c_str(), nullptr, 0);
  if (longNeed == 0) return std::nullopt;
  std::string canonical(longNeed, '\0');
  const DWORD longGot = ::GetLongPathNameA(full.c_str(), canonical.data(), longNeed);
  if (longGot == 0 || longGot >= longNeed) return std::nullopt;
  canonical.resize(longGot);
  // Names differ on Windows only in case: one form for all of them.
  for (std::size_t i = 0; i < canonical.size(); ++i) {
    const auto c = static_cast<unsigned char>(canonical[i]);
    if (IsSystemLeadByte(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      canonical[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return canonical;
}

}  // namespace mirut::platform
