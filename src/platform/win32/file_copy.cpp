#include "platform/file_copy.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/win32/file_io_hooks.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {
namespace {

using win32::Handle;
using win32::SaveFileIo;

Handle Opened(HANDLE h) { return Handle(h, SaveFileIo().close); }

// What the copy takes over from its source, as the system copy does: the attributes and the
// time of the last change. Read-only is set only once the copy is in place, so that no
// temporary file is ever read-only and a stale one can always be removed. A file system that
// keeps none of them still gets the copy: its bytes are what matters.
FILE_BASIC_INFO CopiedInfo(const BY_HANDLE_FILE_INFORMATION& from) {
  FILE_BASIC_INFO basic{};
  basic.LastWriteTime.LowPart = from.ftLastWriteTime.dwLowDateTime;
  basic.LastWriteTime.HighPart = static_cast<LONG>(from.ftLastWriteTime.dwHighDateTime);
  basic.FileAttributes = win32::SettableAttributes(from.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
  return basic;
}

bool FinishCopy(HANDLE out, const BY_HANDLE_FILE_INFORMATION& from) {
  FILE_BASIC_INFO basic = CopiedInfo(from);
  SaveFileIo().setInfo(out, FileBasicInfo, &basic, sizeof basic);
  return SaveFileIo().flush(out) != FALSE;
}

bool CopyContent(HANDLE from, HANDLE to) {
  std::vector<unsigned char> buffer(64 * 1024);
  for (;;) {
    DWORD n = 0;
    if (!SaveFileIo().read(from, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      return false;
    }
    if (n == 0) return true;
    if (!win32::WriteAllTo(to, buffer.data(), n)) return false;
  }
}

// A read-only target is replaced all the same (a backup made from a read-only save is read-only
// itself); its attribute goes back when the replacement fails.
class WritableWhileReplaced {
 public:
  explicit WritableWhileReplaced(const std::string& path) : path_(path) {
    attributes_ = win32::AttributesOf(path);
    lifted_ = attributes_ != INVALID_FILE_ATTRIBUTES &&
              (attributes_ & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) ==
                  FILE_ATTRIBUTE_READONLY &&
              win32::SetSettableAttributes(path, attributes_ & ~FILE_ATTRIBUTE_READONLY);
  }
  ~WritableWhileReplaced() {
    if (lifted_ && !replaced_) win32::SetSettableAttributes(path_, attributes_);
  }
  WritableWhileReplaced(const WritableWhileReplaced&) = delete;
  WritableWhileReplaced& operator=(const WritableWhileReplaced&) = delete;
  void Replaced() { replaced_ = true; }

 private:
  std::string path_;
  DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
  bool lifted_ = false;
  bool replaced_ = false;
};

// The copy is made in the temporary file beside the target and takes its place only once it is
// on the disk, so a copy that fails half way (a full disk) leaves the previous target as it was.
bool CopyThroughTemp(HANDLE in, const BY_HANDLE_FILE_INFORMATION& from, Handle& temp,
                     const std::string& tempName, const std::string& target) {
  bool ok = CopyContent(in, temp.get()) && FinishCopy(temp.get(), from);
  ok = temp.Close() && ok;
  if (ok) {
    WritableWhileReplaced writable(target);
    ok = win32::MovePath(tempName, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (ok) writable.Replaced();
  }
  if (!ok) {
    const DWORD failure = ::GetLastError();
    win32::DeletePath(tempName);
    ::SetLastError(failure);
  }
  return ok;
}

// No file can be made beside the target, or it has more than one name: the copy goes into the
// target where it is, its growth written first, and what it held is put back if the disk lets
// the copy fail half way.
bool CopyInPlace(HANDLE in, const BY_HANDLE_FILE_INFORMATION& from, const std::string& target) {
  std::vector<unsigned char> bytes;
  bool noMemory = false;
  if (!win32::ReadAllFrom(in, bytes, noMemory)) return false;
  WritableWhileReplaced writable(target);
  Handle out(Opened(win32::OpenPath(target, GENERIC_READ | GENERIC_WRITE, 0, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL)));
  if (!out.valid()) return false;
  const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;
  BY_HANDLE_FILE_INFORMATION info{};
  std::vector<unsigned char> old;
  bool ok = ::GetFileType(out.get()) == FILE_TYPE_DISK &&
            ::GetFileInformationByHandle(out.get(), &info) && !win32::SameFile(info, from) &&
            (created || win32::ReadAllFrom(out.get(), old, noMemory)) &&
            win32::OverwriteInPlace(out.get(), old, bytes.data(), bytes.size()) &&
            FinishCopy(out.get(), from);
  ok = out.Close() && ok;
  if (ok) {
    writable.Replaced();
  } else if (created) {
    win32::DeletePath(target);
  }
  return ok;
}

}  // namespace

// Windows gives no handle to flush a folder with; NTFS commits its names in its own log, so both
// ways of flushing are the same here.
bool CopyFileReplacing(const std::string& source, const std::string& target, FolderFlush) {
  // The source may be read by others meanwhile, but not written.
  Handle in(Opened(win32::OpenPath(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN)));
  BY_HANDLE_FILE_INFORMATION from{};
  if (!in.valid() || ::GetFileType(in.get()) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(in.get(), &from)) {
    return false;  // missing, held, a device or a pipe
  }
  const win32::Kind kind = win32::KindOf(target);
  if (kind == win32::Kind::kFolder || kind == win32::Kind::kOther) return false;
  // Two names of one file ("a.bak" and ".\a.bak", a hard link): the copy would at best do
  // nothing, and it is reported rather than pretended.
  const std::optional<BY_HANDLE_FILE_INFORMATION> to = win32::FileInfo(target);
  if (to && win32::SameFile(from, *to)) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::optional<std::string> folder = win32::FolderOf(target);
  if (!folder) return false;
  win32::RemoveStaleTemps(*folder);

  const DWORD attributes = win32::AttributesOf(target);
  const bool oneName = !to || (to->nNumberOfLinks == 1 && attributes != INVALID_FILE_ATTRIBUTES &&
                               !(attributes & FILE_ATTRIBUTE_REPARSE_POINT));
  std::string tempName;
  Handle temp(Opened(oneName ? win32::CreateOwnTemp(*folder, tempName) : INVALID_HANDLE_VALUE));
  const bool ok = temp.valid() ? CopyThroughTemp(in.get(), from, temp, tempName, target)
                               : CopyInPlace(in.get(), from, target);
  // A read-only source gives a read-only copy, set once the copy is in its place.
  if (ok && (from.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    win32::SetSettableAttributes(target, from.dwFileAttributes);
  }
  return ok;
}

void FlushFolderOf(const std::string&) {}

bool RemoveFile(const std::string& path) {
  if (win32::DeletePath(path)) return true;
  const DWORD error = ::GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace mirut::platform
