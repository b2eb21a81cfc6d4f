#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace mirut::platform {

// Whole-file access for save files. Both calls hold the file without sharing while they work:
// the open fails while another program holds it, and nobody else sees it half read or written.
// Only regular files are saves: a FIFO, a device or a socket (also behind a link) is refused,
// and no call ever blocks on one.
enum class FileStatus {
  kOk,
  kCannotOpen,    // reading: missing, a folder, no regular file, held by someone else, no permission
  kCannotCreate,  // writing: cannot be created or replaced, no regular file, held, read-only,
                  // or only an in-place write is possible and no copy of the old bytes exists
  kReadError,     // opened, but fewer bytes came than the file's length, or the device failed
  kWriteError,    // not every byte was written and flushed to the disk
  kNoMemory,      // no buffer of the file's length could be had
  kChangedOnDisk, // writing a save: what stood at the path was not what the write may replace;
                  // nothing was written, it stands there (again), and a copy of it was kept
};

// Reads the existing regular file path whole. out receives its content only on kOk; otherwise
// it is left exactly as it was.
FileStatus ReadWholeFile(const std::string& path, std::vector<unsigned char>& out);

// Writes size bytes as the whole content of path, creating it if missing, and flushes them to
// the disk.
//
// Where it keeps the file what it was (one name, an owner and group a new file can be given, no
// extended attributes or ACLs a new file would lack) the new content goes to a temporary file
// beside the save, is flushed, and replaces the save by a rename: a failure before the rename
// leaves the save exactly as it was, and once the rename is done the write has succeeded (a
// failing flush of the folder afterwards does not undo that).
//
// Otherwise, or where no file can be made beside it, the save is written in place, but only
// when one of copiesOfOld (the .BAK, the history copy) is a regular file of its own (not the
// save under another name) byte-identical to the save as it is on disk right then; that copy
// is flushed to the disk before a byte of the save changes. The final size is reserved first,
// so that a full disk is found before a byte changes; then the save is overwritten from its
// start, cut to the new length and flushed. With no such copy the result is kCannotCreate and
// the save is untouched.
//
// keepOldAt, when given, names a new file (the history copy) that is to hold the bytes being
// replaced once the write has succeeded. Replacing by rename, the old file itself takes that
// name where the file system allows a second name (it costs no copy, and its flush is the
// save's own); elsewhere, and before any in-place write, its bytes are copied there durably,
// and that copy covers the in-place write. Keeping them is best effort: a failure there never
// stops the write; whether the copy exists afterwards tells.
//
// Temporary files are held (locked) for as long as they are in use; stale ones of this program
// in the same folder that nobody holds are removed before the write. None is left behind.
FileStatus WriteWholeFile(const std::string& path, const unsigned char* data, std::size_t size,
                          const std::vector<std::string>& copiesOfOld = {},
                          const std::string& keepOldAt = "");

// What a write of a save may replace, and where it keeps what it replaces.
struct SaveWriteGuard {
  // Copies of the save as it stands (the .BAK, a history copy): an in-place write goes ahead only
  // when one of them is a file of its own holding exactly the save's bytes.
  std::vector<std::string> copiesOfOld;
  // Whether bytes found at the path are what this write may replace: what was read or last
  // written, or what the person agreed to write over. Unset: any file may be replaced.
  std::function<bool(const unsigned char* data, std::size_t size)> mayReplace;
  // A new name in the history for one copy, asked for once per copy; "" when the history can
  // take none. Unset: no copies are kept.
  std::function<std::string()> copyName;
  // Whether the bytes replaced need a copy of their own (not when the history's newest copy
  // holds them already). Bytes that mayReplace refuses always get one.
  bool keepReplaced = true;
};

struct SaveWriteResult {
  FileStatus status = FileStatus::kOk;
  struct Kept {
    std::string path;
    bool replaced = false;  // the bytes the write replaced; false: bytes mayReplace refused
  };
  std::vector<Kept> kept;   // the copies made under copyName's names, in the order made
  bool keepFailed = false;  // a copy that was needed could not be made
  // With a failure of an in-place write whose old bytes could not be written back: the copy
  // that holds them. "" otherwise.
  std::string oldBytesAt;
};

// Writes size bytes as the whole content of the save at path, as WriteWholeFile does, and makes
// sure that whatever the write replaces is kept: what stood at the path is compared after it was
// replaced, and when mayReplace refuses it, it is put back (status kChangedOnDisk) and kept.
SaveWriteResult WriteSaveFile(const std::string& path, const unsigned char* data, std::size_t size,
                              const SaveWriteGuard& guard);

// True when path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);

// A write past the process's file-size limit must fail like a full disk instead of ending the
// program (SIGXFSZ on POSIX; nothing to do on Windows). Called once at start-up.
void IgnoreFileSizeSignal();

}  // namespace mirut::platform
