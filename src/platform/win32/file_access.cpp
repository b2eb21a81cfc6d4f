#include "platform/file_access.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/file_io_hooks.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {

namespace win32 {
FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::ReadFile, ::WriteFile, ::FlushFileBuffers, ::CloseHandle,
                           ::SetFileInformationByHandle};
  return hooks;
}
SaveWriteHooks& SaveWriteSteps() {
  static SaveWriteHooks hooks;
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

void Pause(win32::SavePause at, const std::string& path) {
  if (const auto& pause = win32::SaveWriteSteps().pause) pause(at, path);
}
bool Move(win32::SaveMove step, HANDLE file, const std::string& to) {
  if (const auto& move = win32::SaveWriteSteps().move) return move(step, file, to);
  return win32::RenameOpenFile(file, to);
}
bool Exists(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// Deletes the file open as file, which was opened with DELETE access, when the handle closes.
bool DeleteOnClose(HANDLE file) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// A file of the program's beside a save, held without sharing, with DELETE access.
Handle HeldForMove(const std::string& path) {
  return Opened(win32::OpenPath(path, GENERIC_READ | DELETE, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
}

// Puts the newest-found aside of the save at path back at its path, where nothing stands. True
// when one was put back.
bool RestoreAside(const std::string& path) {
  const std::optional<win32::FullName> full = win32::FullNameOf(path);
  if (!full) return false;
  for (const std::string& aside : win32::AsidesOf(full->folder, full->name)) {
    Handle held(HeldForMove(aside));  // one in use belongs to a write that is still running
    if (held.valid() && Move(win32::SaveMove::kBack, held.get(), path)) return true;
  }
  return false;
}

// One write of a save through the move-aside protocol: the new content is flushed in a temp
// beside the save, the save is moved aside (never over anything), what was moved aside is
// checked, and then either the new file moves in (never over anything) or the save moves back.
// Whatever stood at the path ends up at the path or in the history.
class SaveWrite {
 public:
  SaveWrite(const std::string& path, const SaveWriteGuard& guard) : path_(path), guard_(guard) {}
  SaveWriteResult result;

  void Run(const unsigned char* data, std::size_t size) {
    const std::optional<win32::FullName> full = win32::FullNameOf(path_);
    if (!full) {
      result.status = FileStatus::kCannotCreate;
      return;
    }
    // What an earlier write left between its moves first: it may be what stands at the path.
    RecoverAsides(*full);
    win32::RemoveStaleTemps(full->folder);
    // Opened, not emptied, and without sharing: this fails for a read-only file and while
    // another program holds it, before anything has been changed.
    Handle save(Opened(win32::OpenPath(path_, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL)));
    if (!save.valid()) {
      result.status = FileStatus::kCannotCreate;
      return;
    }
    const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(save.get()) != FILE_TYPE_DISK ||
        !::GetFileInformationByHandle(save.get(), &info)) {
      save.Close();  // a device or a pipe: not a byte goes to it
      if (created) win32::DeletePath(path_);
      result.status = FileStatus::kCannotCreate;
      return;
    }
    if (created) {
      result.status = WriteNew(path_, save, data, size);
      return;
    }
    const std::string aside = win32::NewAsideName(full->folder, full->name);
    if (!aside.empty() && MoveKeepsTheFile(path_, info)) {
      std::string tempName;
      Handle temp(Opened(win32::CreateOwnTemp(full->folder, tempName)));
      // The save's own attributes (hidden, archive), but not read-only: it was opened for
      // writing. One that cannot take them gives way to the in-place write.
      FILE_BASIC_INFO basic{};
      basic.CreationTime.LowPart = info.ftCreationTime.dwLowDateTime;
      basic.CreationTime.HighPart = static_cast<LONG>(info.ftCreationTime.dwHighDateTime);
      basic.FileAttributes =
          win32::SettableAttributes(info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
      if (temp.valid() && SaveFileIo().setInfo(temp.get(), FileBasicInfo, &basic, sizeof basic)) {
        save.Close();  // the game may open its save again while the new file is written
        Replace(temp, tempName, aside, data, size);
        return;
      }
      if (temp.valid()) {
        temp.Close();
        win32::DeletePath(tempName);
      }
    }
    // More than one name, a link, or no file can be made beside it that is like it.
    InPlace(save, info, data, size);
  }

 private:
  const std::string& path_;
  const SaveWriteGuard& guard_;

  bool MayReplace(const std::vector<unsigned char>& bytes) const {
    return !guard_.mayReplace || guard_.mayReplace(bytes.data(), bytes.size());
  }
  std::string CopyName() const { return guard_.copyName ? guard_.copyName() : std::string(); }

  // Writes bytes into a new file of the history named copy: in a temp beside it, flushed, and
  // only then given that name, never over a file.
  static bool CopyInto(const std::string& copy, const std::vector<unsigned char>& bytes) {
    const std::optional<std::string> folder = win32::FolderOf(copy);
    if (!folder) return false;
    win32::RemoveStaleTemps(*folder);
    std::string tempName;
    Handle temp(Opened(win32::CreateOwnTemp(*folder, tempName)));
    if (!temp.valid()) return false;
    const bool ok = win32::WriteAllTo(temp.get(), bytes.data(), bytes.size()) &&
                    SaveFileIo().flush(temp.get()) && win32::RenameOpenFile(temp.get(), copy);
    if (!ok) DeleteOnClose(temp.get());
    return temp.Close() && ok;
  }

  // Keeps the file held as file, holding bytes, in the history: moved there where the history
  // shares its volume, copied otherwise, and then removed here. When no copy can be made it
  // stays where it is, under its aside name, for the next write to keep.
  void Keep(Handle& file, const std::vector<unsigned char>& bytes, bool replaced) {
    const std::string copy = CopyName();
    if (copy.empty()) {
      result.keepFailed = true;
      return;
    }
    if (const std::optional<std::string> folder = win32::FolderOf(copy)) {
      win32::RemoveStaleTemps(*folder);
    }
    if (Move(win32::SaveMove::kHistory, file.get(), copy)) {
      result.kept.push_back({copy, replaced});
      file.Close();
      return;
    }
    if (CopyInto(copy, bytes)) {
      result.kept.push_back({copy, replaced});
      DeleteOnClose(file.get());
      file.Close();
      return;
    }
    result.keepFailed = true;
  }

  // A new copy of bytes in the history.
  void KeepCopy(const std::vector<unsigned char>& bytes, bool replaced) {
    const std::string copy = CopyName();
    if (!copy.empty() && CopyInto(copy, bytes)) {
      result.kept.push_back({copy, replaced});
    } else {
      result.keepFailed = true;
    }
  }

  // A copy in the history of what stands at the path now, which this write did not look at.
  void KeepWhatStands() {
    Handle file(Opened(win32::OpenPath(path_, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL)));
    std::vector<unsigned char> bytes;
    bool noMemory = false;
    if (file.valid() && win32::ReadAllFrom(file.get(), bytes, noMemory)) {
      KeepCopy(bytes, false);
    } else {
      result.keepFailed = true;
    }
  }

  // Asides that a write ended between its moves left behind: the save's only copy when nothing
  // stands at the path (it goes back there), otherwise kept in the history. Never deleted
  // without a copy; one in use belongs to a write still running and is left alone.
  void RecoverAsides(const win32::FullName& full) {
    for (const std::string& aside : win32::AsidesOf(full.folder, full.name)) {
      Handle held(HeldForMove(aside));
      if (!held.valid()) continue;
      if (win32::KindOf(path_) == win32::Kind::kMissing &&
          (Move(win32::SaveMove::kBack, held.get(), path_) || !Exists(::GetLastError()))) {
        continue;  // back at its path, or left where it is until it can go back
      }
      std::vector<unsigned char> bytes;
      bool noMemory = false;
      if (win32::ReadAllFrom(held.get(), bytes, noMemory)) Keep(held, bytes, false);
    }
  }

  void Replace(Handle& temp, const std::string& tempName, const std::string& asideName,
               const unsigned char* data, std::size_t size) {
    const auto fail = [&](FileStatus status) {
      DeleteOnClose(temp.get());
      temp.Close();
      win32::DeletePath(tempName);
      result.status = status;
    };
    if (!win32::WriteAllTo(temp.get(), data, size) || !SaveFileIo().flush(temp.get())) {
      return fail(FileStatus::kWriteError);
    }
    Pause(win32::SavePause::kTempFlushed, path_);
    // Held without sharing from here until it is moved on: nobody changes what is checked.
    Handle aside(HeldForMove(path_));
    if (!aside.valid() || ::GetFileType(aside.get()) != FILE_TYPE_DISK ||
        !Move(win32::SaveMove::kAside, aside.get(), asideName)) {
      return fail(FileStatus::kCannotCreate);  // held, gone, or not to be moved: untouched
    }
    Pause(win32::SavePause::kMovedAside, path_);
    std::vector<unsigned char> bytes;
    bool noMemory = false;
    if (!win32::ReadAllFrom(aside.get(), bytes, noMemory)) {
      fail(noMemory ? FileStatus::kNoMemory : FileStatus::kReadError);
      MoveBack(aside, nullptr);
      return;
    }
    if (!MayReplace(bytes)) {
      fail(FileStatus::kChangedOnDisk);
      PutBackRefused(aside, bytes);
      return;
    }
    if (Move(win32::SaveMove::kIn, temp.get(), path_)) {
      temp.Close();
      result.status = FileStatus::kOk;
      if (guard_.keepReplaced && guard_.copyName) {
        Keep(aside, bytes, true);
      } else {
        DeleteOnClose(aside.get());
      }
      return;
    }
    const DWORD error = ::GetLastError();
    fail(FileStatus::kWriteError);
    if (Exists(error)) {
      // Another save landed at the path in the gap: it stays, and so does what was moved aside.
      result.status = FileStatus::kChangedOnDisk;
      Keep(aside, bytes, true);
      KeepWhatStands();
      return;
    }
    MoveBack(aside, &bytes);
  }

  // Bytes the write may not replace go back to the path and are kept.
  void PutBackRefused(Handle& aside, const std::vector<unsigned char>& bytes) {
    if (Move(win32::SaveMove::kBack, aside.get(), path_)) {
      // Still held: a save landing right after waits until the copy is made (no longer than it
      // would wait for a new file to be written), and cannot take the bytes before that.
      KeepCopy(bytes, false);
      aside.Close();
    } else if (Exists(::GetLastError())) {
      Keep(aside, bytes, false);  // a newer save stands at the path
    } else {
      KeepCopy(bytes, false);  // it stays aside, for the next read or write to put back
    }
    Pause(win32::SavePause::kMovedBack, path_);
  }

  // Puts the aside back at the path, never over a file. When a file landed there meanwhile the
  // aside is kept in the history; when the move fails otherwise it stays under its aside name,
  // which the next read or write puts back. bytes: what it holds, nullptr when unread.
  void MoveBack(Handle& aside, const std::vector<unsigned char>* bytes) {
    if (Move(win32::SaveMove::kBack, aside.get(), path_)) {
      aside.Close();
      return;
    }
    if (!Exists(::GetLastError())) return;
    result.status = FileStatus::kChangedOnDisk;
    if (bytes) Keep(aside, *bytes, false);
  }

  // The save stays where it is and takes the new content, but only when what it holds may be
  // replaced and a verified copy of it exists: a write that fails half way then loses nothing.
  void InPlace(Handle& save, const BY_HANDLE_FILE_INFORMATION& info, const unsigned char* data,
               std::size_t size) {
    std::vector<unsigned char> old;
    bool noMemory = false;
    if (!win32::ReadAllFrom(save.get(), old, noMemory)) {
      result.status = noMemory ? FileStatus::kNoMemory : FileStatus::kCannotCreate;
      return;
    }
    if (!MayReplace(old)) {
      result.status = FileStatus::kChangedOnDisk;
      KeepCopy(old, false);
      return;
    }
    std::vector<std::string> covers = guard_.copiesOfOld;
    if (guard_.keepReplaced && guard_.copyName) {
      const std::string copy = CopyName();
      if (!copy.empty() && CopyInto(copy, old)) {
        result.kept.push_back({copy, true});
        covers.insert(covers.begin(), copy);
      } else {
        result.keepFailed = true;
      }
    }
    std::string cover;
    for (const std::string& copy : covers) {
      if (HoldsExactly(copy, info, old)) {
        cover = copy;
        break;
      }
    }
    if (cover.empty()) {
      result.status = FileStatus::kCannotCreate;
      return;
    }
    bool restored = true;
    if (!win32::OverwriteInPlace(save.get(), old, data, size, &restored)) {
      result.status = FileStatus::kWriteError;
      if (!restored) result.oldBytesAt = cover;
      return;
    }
    result.status = save.Close() ? FileStatus::kOk : FileStatus::kWriteError;
  }
};

}  // namespace

FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  // Without sharing: the open fails while any other program has the file open, and nobody
  // changes it while it is read. A folder does not open this way.
  HANDLE opened = win32::OpenPath(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  // A save that a write ended between its two moves left under its aside name goes back first.
  if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND &&
      RestoreAside(path)) {
    opened = win32::OpenPath(path, GENERIC_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  }
  Handle file(Opened(opened));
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
  SaveWrite write(path, guard);
  write.Run(data, size);
  return std::move(write.result);
}

void RemoveLeftovers(const std::string& folder) { win32::RemoveStaleTemps(folder); }

bool IsRegularFile(const std::string& path) { return win32::KindOf(path) == win32::Kind::kFile; }

void IgnoreFileSizeSignal() {}  // Windows has no such signal: an over-limit write just fails

}  // namespace mirut::platform
