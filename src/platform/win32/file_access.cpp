#include "platform/file_access.h"

#include <windows.h>

#include <cstdint>
#include <optional>

#include "platform/win32/file_io_hooks.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {

namespace win32 {
FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::ReadFile, ::WriteFile, ::FlushFileBuffers, ::CloseHandle,
                           ::SetFileInformationByHandle};
  return hooks;
}
}  // namespace win32

namespace {

using win32::Handle;
using win32::SaveFileIo;

// A handle of the save or of the file that replaces it, closed through the hooks.
Handle Opened(HANDLE h) { return Handle(h, SaveFileIo().close); }

// A move puts a new file in the save's place. That keeps the save what it was only while it has
// this one name and is no link: a second name would keep the old bytes, a link would become a
// file of its own.
bool MoveKeepsTheFile(const std::string& path, const BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD attributes = win32::AttributesOf(path);
  return info.nNumberOfLinks == 1 && attributes != INVALID_FILE_ATTRIBUTES &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Writes the image into the temporary file beside the save and moves it over the save, so that
// a write that fails (a full disk, an I/O error) leaves the save exactly as it was. The move is
// the commit point: once it is done, the write has succeeded. nullopt, with the temp file gone,
// when the temp file cannot take the save's attributes: the save is then written in place.
std::optional<FileStatus> ReplaceWhole(const std::string& path, Handle& save,
                                       const BY_HANDLE_FILE_INFORMATION& info, Handle& temp,
                                       const std::string& tempName, const unsigned char* data,
                                       std::size_t size) {
  // The save's own attributes (hidden, archive), but not read-only: it was opened for writing.
  FILE_BASIC_INFO basic{};
  basic.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
  basic.CreationTime.HighPart = static_cast<LONG>(info.ftCreationTime.dwHighDateTime);
  basic.FileAttributes = win32::SettableAttributes(info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
  if (!SaveFileIo().setInfo(temp.get(), FileBasicInfo, &basic, sizeof basic)) {
    temp.Close();
    win32::DeletePath(tempName);
    return std::nullopt;
  }
  bool ok = win32::WriteAllTo(temp.get(), data, size) && SaveFileIo().flush(temp.get());
  ok = temp.Close() && ok;

  // No open file can be replaced, so the save's handle goes before the move. In that moment
  // another program may open the save: the move then fails and the save keeps its content.
  save.Close();
  if (!ok ||
      !win32::MovePath(tempName, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    win32::DeletePath(tempName);
    return FileStatus::kWriteError;
  }
  return FileStatus::kOk;
}

// Puts the bytes the save holds now, read through its held handle, into a new file at keep:
// written beside it, flushed, and only then given its name (never one that exists), so that
// no half copy ever bears it.
bool KeepOldBytes(HANDLE save, const std::string& keep) {
  std::vector<unsigned char> old;
  bool noMemory = false;
  if (!win32::ReadAllFrom(save, old, noMemory)) return false;
  const std::optional<std::string> folder = win32::FolderOf(keep);
  std::string tempName;
  Handle temp(folder ? Opened(win32::CreateOwnTemp(*folder, tempName)) : Handle(INVALID_HANDLE_VALUE));
  if (!temp.valid()) return false;
  bool ok = win32::WriteAllTo(temp.get(), old.data(), old.size()) && SaveFileIo().flush(temp.get());
  ok = temp.Close() && ok;
  ok = ok && win32::MovePath(tempName, keep, MOVEFILE_WRITE_THROUGH);
  if (!ok) win32::DeletePath(tempName);
  return ok;
}

// True when copy is a regular file other than the save itself holding exactly bytes, read while
// nobody may write it.
bool HoldsExactly(const std::string& copy, const BY_HANDLE_FILE_INFORMATION& save,
                  const std::vector<unsigned char>& bytes) {
  Handle file(win32::OpenPath(copy, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(file.get(), &info) || win32::SameFile(info, save) ||
      ((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) != bytes.size()) {
    return false;  // missing, held, a device, another name of the save, or another length
  }
  std::vector<unsigned char> content;
  bool noMemory = false;
  return win32::ReadAllFrom(file.get(), content, noMemory) && content == bytes;
}

// The save stays where it is and takes the new content, but only while a verified copy of what
// it holds now exists: a write that fails half way then loses nothing.
FileStatus WriteInPlace(Handle& save, const BY_HANDLE_FILE_INFORMATION& info,
                        const std::vector<std::string>& copiesOfOld, const unsigned char* data,
                        std::size_t size) {
  std::vector<unsigned char> old;
  bool noMemory = false;
  if (!win32::ReadAllFrom(save.get(), old, noMemory)) {
    return noMemory ? FileStatus::kNoMemory : FileStatus::kCannotCreate;
  }
  bool covered = false;
  for (const std::string& copy : copiesOfOld) {
    if (HoldsExactly(copy, info, old)) {
      covered = true;
      break;
    }
  }
  if (!covered) return FileStatus::kCannotCreate;
  if (!win32::OverwriteInPlace(save.get(), old, data, size)) return FileStatus::kWriteError;
  if (!save.Close()) return FileStatus::kWriteError;
  return FileStatus::kOk;
}

// A save this write created has nothing to lose: it is written where it is, and removed again
// when that fails.
FileStatus WriteNew(const std::string& path, Handle& save, const unsigned char* data,
                    std::size_t size) {
  bool ok = win32::OverwriteInPlace(save.get(), {}, data, size);
  ok = save.Close() && ok;
  if (ok) return FileStatus::kOk;
  win32::DeletePath(path);
  return FileStatus::kWriteError;
}

}  // namespace

FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  // Without sharing: the open fails while any other program has the file open, and nobody
  // changes it while it is read. A folder does not open this way.
  Handle file(Opened(win32::OpenPath(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)));
  if (!file.valid()) return FileStatus::kCannotOpen;
  // A device or a pipe is no save, and reading one could wait for ever.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK) return FileStatus::kCannotOpen;

  std::vector<unsigned char> image;
  bool noMemory = false;
  if (!win32::ReadAllFrom(file.get(), image, noMemory)) {
    return noMemory ? FileStatus::kNoMemory : FileStatus::kReadError;
  }
  file.Close();  // the bytes are in memory; a failing close of a read cannot take them away
  out.swap(image);
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& copiesOfOld, const std::string& keepOldAt) {
  // Opened, not emptied, and without sharing: this fails for a read-only file and while another
  // program holds the file, before anything has been changed.
  Handle save(Opened(win32::OpenPath(path, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL)));
  if (!save.valid()) return FileStatus::kCannotCreate;
  const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(save.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(save.get(), &info)) {
    save.Close();  // a device or a pipe: not a byte goes to it
    if (created) win32::DeletePath(path);
    return FileStatus::kCannotCreate;
  }

  const std::optional<std::string> folder = win32::FolderOf(path);
  if (folder) win32::RemoveStaleTemps(*folder);
  if (created) return WriteNew(path, save, data, size);
  // Windows has no cheaper way to keep the old bytes than to copy them, while the save is held.
  std::vector<std::string> covers = copiesOfOld;
  if (!keepOldAt.empty() && KeepOldBytes(save.get(), keepOldAt)) covers.push_back(keepOldAt);
  if (folder && MoveKeepsTheFile(path, info)) {
    std::string tempName;
    Handle temp(Opened(win32::CreateOwnTemp(*folder, tempName)));
    if (temp.valid()) {
      if (std::optional<FileStatus> replaced =
              ReplaceWhole(path, save, info, temp, tempName, data, size)) {
        return *replaced;
      }
    }
  }
  // More than one name, a link, or no file can be made beside it that is like it (no temp name
  // fits the path limit, a folder that takes no new file, attributes that cannot be set).
  return WriteInPlace(save, info, covers, data, size);
}

SaveWriteResult WriteSaveFile(const std::string& path, const unsigned char* data, std::size_t size,
                              const SaveWriteGuard& guard) {
  SaveWriteResult result;
  const bool existed = IsRegularFile(path);
  // Until the write checks what it replaced itself, what stands there is looked at just before.
  if (existed && guard.mayReplace) {
    std::vector<unsigned char> now;
    if (ReadWholeFile(path, now) == FileStatus::kOk && !guard.mayReplace(now.data(), now.size())) {
      const std::string copy = guard.copyName ? guard.copyName() : "";
      if (!copy.empty() && WriteWholeFile(copy, now.data(), now.size()) == FileStatus::kOk) {
        result.kept.push_back({copy, false});
      } else {
        result.keepFailed = true;
      }
      result.status = FileStatus::kChangedOnDisk;
      return result;
    }
  }
  const std::string keep = existed && guard.keepReplaced && guard.copyName ? guard.copyName() : "";
  result.status = WriteWholeFile(path, data, size, guard.copiesOfOld, keep);
  if (!keep.empty()) {
    if (IsRegularFile(keep)) {
      result.kept.push_back({keep, true});
    } else {
      result.keepFailed = true;
    }
  } else if (existed && guard.keepReplaced && guard.copyName) {
    result.keepFailed = true;
  }
  return result;
}

bool IsRegularFile(const std::string& path) { return win32::KindOf(path) == win32::Kind::kFile; }

void IgnoreFileSizeSignal() {}  // Windows has no such signal: an over-limit write just fails

}  // namespace mirut::platform
