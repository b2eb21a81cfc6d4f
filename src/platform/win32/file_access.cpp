#include "platform/file_access.h"

#include <windows.h>

#include <optional>

#include "platform/file_buffer.h"
#include "platform/win32/file_io_hooks.h"
#include "platform/win32/file_util.h"

namespace mirut::platform {

namespace win32 {
FileIoHooks& SaveFileIo() {
  static FileIoHooks hooks{::ReadFile, ::WriteFile, ::FlushFileBuffers, ::CloseHandle};
  return hooks;
}
}  // namespace win32

namespace {

using win32::SaveFileIo;
using Handle = win32::Handle;

// A handle of the save or of the file that replaces it, closed through the hooks.
Handle Opened(HANDLE h) { return Handle(h, SaveFileIo().close); }

// The most one ReadFile or WriteFile is asked for: their counts are 32-bit.
constexpr std::size_t kChunk = std::size_t{1} << 20;

DWORD ChunkOf(std::size_t left) { return static_cast<DWORD>(left < kChunk ? left : kChunk); }

bool WriteAll(HANDLE file, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    if (!SaveFileIo().write(file, data, ChunkOf(size), &done, nullptr)) return false;
    if (done == 0) return false;  // no progress and no error: a full device rather than a spin
    data += done;
    size -= done;
  }
  return true;
}

// Writes the image into a new file beside the save and moves it over the save, so that a write
// that fails (a full disk, an I/O error) leaves the save on disk exactly as it was, whether or
// not its backup could be made. save is the save's handle, opened without sharing; it is closed
// here. Returns nullopt, with save still open, when no file can be made beside the save.
std::optional<FileStatus> ReplaceWhole(const std::string& path, Handle& save, bool created,
                                       const unsigned char* data, std::size_t size) {
  const std::optional<std::string> folder = win32::FolderOf(path);
  char temp[MAX_PATH + 1] = {};
  if (!folder || ::GetTempFileNameA(folder->c_str(), "mir", 0, temp) == 0) return std::nullopt;
  auto fail = [&] {
    ::DeleteFileA(temp);
    save.Close();
    if (created) ::DeleteFileA(path.c_str());
    return FileStatus::kWriteError;
  };
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(save.get(), &info)) return fail();

  Handle out(Opened(::CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!out.valid() || !WriteAll(out.get(), data, size) || !SaveFileIo().flush(out.get())) {
    out.Close();
    return fail();
  }
  if (!out.Close()) return fail();
  // The save's own attributes (hidden, archive), but not read-only: it was opened for writing.
  if (!win32::SetSettableAttributes(temp, info.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY)) {
    return fail();
  }

  // No open file can be replaced, so the save's handle goes first. In the moment until the move
  // another program may open the save: the move then fails, the save keeps its previous content
  // and the write is reported as failed. One that writes into the save in that moment has its
  // write replaced, as it would have a moment later.
  save.Close();
  if (!::MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail();
  }
  return FileStatus::kOk;
}

}  // namespace

FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out) {
  // Without sharing: the open fails while any other program has the file open, and nobody
  // changes it while it is read. A folder does not open this way.
  Handle file(Opened(::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file.valid()) return FileStatus::kCannotOpen;

  // Devices and pipes report no length and read as empty, as a 0-byte file does.
  unsigned long long length = 0;
  if (::GetFileType(file.get()) == FILE_TYPE_DISK) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return FileStatus::kReadError;
    length = static_cast<unsigned long long>(size.QuadPart);
  }
  std::vector<unsigned char> image;
  if (!SizeForFile(image, length)) return FileStatus::kNoMemory;

  std::size_t got = 0;
  while (got < image.size()) {
    DWORD n = 0;
    if (!SaveFileIo().read(file.get(), image.data() + got, ChunkOf(image.size() - got), &n,
                           nullptr)) {
      return FileStatus::kReadError;
    }
    if (n == 0) return FileStatus::kReadError;  // the file ended before its length
    got += n;
  }
  file.Close();  // the bytes are in memory; a failing close of a read cannot take them away
  out.swap(image);
  return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& /*copiesOfOld*/) {
  // Opened, not emptied, and without sharing: this fails for a read-only file and while another
  // program holds the file, before anything has been changed.
  Handle save(Opened(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!save.valid()) return FileStatus::kCannotCreate;
  const bool created = ::GetLastError() != ERROR_ALREADY_EXISTS;

  const bool disk = ::GetFileType(save.get()) == FILE_TYPE_DISK;
  if (disk) {
    if (std::optional<FileStatus> replaced = ReplaceWhole(path, save, created, data, size)) {
      return *replaced;
    }
    // No room for a file beside it: the save is emptied and written where it is.
    const LARGE_INTEGER start{};
    if (!::SetFilePointerEx(save.get(), start, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(save.get())) {
      return FileStatus::kCannotCreate;
    }
  }
  // A device takes the bytes as they come.
  if (!WriteAll(save.get(), data, size)) return FileStatus::kWriteError;
  if (disk && !SaveFileIo().flush(save.get())) return FileStatus::kWriteError;
  if (!save.Close()) return FileStatus::kWriteError;
  return FileStatus::kOk;
}

}  // namespace mirut::platform
