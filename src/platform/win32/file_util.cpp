#include "platform/win32/file_util.h"

#include <vector>

namespace mirut::platform::win32 {

std::optional<BY_HANDLE_FILE_INFORMATION> FileInfo(const std::string& path) {
  // Attribute access alone takes no part in sharing; backup semantics let folders open too.
  Handle file(::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return info;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::optional<std::string> FolderOf(const std::string& path) {
  // The system finds the last component itself, double-byte characters of the code page and all.
  const DWORD needed = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<char> full(needed + 1, '\0');
  char* name = nullptr;
  const DWORD n =
      ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
  if (n == 0 || n >= full.size() || name == nullptr || *name == '\0') return std::nullopt;
  return std::string(full.data(), static_cast<std::size_t>(name - full.data()));
}

bool SetSettableAttributes(const std::string& path, DWORD attributes) {
  constexpr DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                              FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_TEMPORARY;
  attributes &= kSettable;
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

}  // namespace mirut::platform::win32
