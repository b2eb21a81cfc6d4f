#include "platform/file_copy.h"

#include <windows.h>

#include <optional>

#include "platform/win32/file_util.h"

namespace mirut::platform {
namespace {

using win32::FileInfo;
using win32::FolderOf;
using win32::SetSettableAttributes;

// Flushes the copy at path and gives it the source's attributes. CopyFile carries them over only
// to a target it creates, not to one that exists (Wine); and a read-only copy could not be
// opened for writing, which the flush needs, so they are set only afterwards.
bool FlushWithAttributes(const std::string& path, DWORD attributes) {
  const DWORD now = ::GetFileAttributesA(path.c_str());
  if (now == INVALID_FILE_ATTRIBUTES) return false;
  const bool readOnly = (now & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !SetSettableAttributes(path, now & ~FILE_ATTRIBUTE_READONLY)) return false;
  win32::Handle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  bool ok = file.valid() && ::FlushFileBuffers(file.get()) != FALSE;
  ok = file.Close() && ok;
  return SetSettableAttributes(path, attributes) && ok;
}

// A backup made from a read-only save is read-only itself; the next backup still replaces it.
// The attribute goes back when the replacement fails.
bool MoveOver(const std::string& from, const std::string& to) {
  const DWORD attributes = ::GetFileAttributesA(to.c_str());
  const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
                            FILE_ATTRIBUTE_READONLY;
  if (readOnly) SetSettableAttributes(to, attributes & ~FILE_ATTRIBUTE_READONLY);
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  if (readOnly) SetSettableAttributes(to, attributes);
  return false;
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target) {
  const std::optional<BY_HANDLE_FILE_INFORMATION> from = FileInfo(source);
  if (!from || (from->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  // Two names of one file ("a.bak" and ".\a.bak", a hard link): the copy would at best do
  // nothing, and it is reported rather than pretended.
  if (const std::optional<BY_HANDLE_FILE_INFORMATION> to = FileInfo(target);
      to && win32::SameFile(*from, *to)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }

  // The copy is made beside the target and takes its place only once it is on the disk, so a
  // copy that fails half way (a full disk) leaves the previous backup as it was.
  const std::optional<std::string> folder = FolderOf(target);
  char temp[MAX_PATH + 1] = {};
  if (!folder || ::GetTempFileNameA(folder->c_str(), "mir", 0, temp) == 0) {
    // Nothing can be made beside the target: the system copy replaces it where it is.
    return ::CopyFileA(source.c_str(), target.c_str(), FALSE) &&
           FlushWithAttributes(target, from->dwFileAttributes);
  }
  if (::CopyFileA(source.c_str(), temp, FALSE) &&
      FlushWithAttributes(temp, from->dwFileAttributes) && MoveOver(temp, target)) {
    return true;
  }
  const DWORD failure = ::GetLastError();
  SetSettableAttributes(temp, FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(temp);
  ::SetLastError(failure);
  return false;
}

bool RemoveFile(const std::string& path) {
  if (::DeleteFileA(path.c_str())) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace mirut::platform
