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
// the disk: WriteSaveFile with no check of what is replaced (any file may be), copiesOfOld as
// the covers of an in-place write, and keepOldAt, when given, as the one name a copy of the
// replaced bytes may take. Keeping them is best effort: a failure there never stops the write;
// whether the copy exists afterwards tells.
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
  // The folder that holds path was flushed once the write's names there were final: every name
  // made in it before the write (a .BAK) is on disk with them.
  bool folderFlushed = false;
  // With a failure of an in-place write whose old bytes could not be written back: the copy
  // that holds them. "" otherwise.
  std::string oldBytesAt;
};

// Writes size bytes as the whole content of the save at path, creating it if missing, flushes
// them to the disk, and makes sure that whatever the write replaces is kept: what stood at the
// path is looked at after it was replaced, and when mayReplace refuses it, it is put back
// (status kChangedOnDisk, nothing written) and kept.
//
// Where it keeps the file what it was (one name, an owner and group a new file can be given, no
// extended attributes or ACLs a new file would lack) the new content goes to a temporary file
// beside the save, is flushed, and takes the save's place in one step that leaves the old file
// under the temporary name to be looked at (POSIX: the two names are exchanged), so that a
// failure before leaves the save exactly as it was. Where the file system cannot exchange, the
// save is moved aside first and every name put back without replacing, so a game save landing
// meanwhile stands (docs/writing-a-save.md). Accepted old bytes go to the history under copyName() (replaced = true);
// refused ones are kept there too (replaced = false).
//
// Otherwise, or where no file can be made beside it, the save is written in place: its bytes
// are checked first, and written only when one of copiesOfOld or the copy just kept is a regular
// file of its own byte-identical to it, flushed. The final size is reserved first; a write that
// fails part of the way puts the old bytes back, and where even that fails oldBytesAt names the
// copy that holds them.
//
// Temporary files are held (locked) for as long as they are in use; stale ones of this program
// in the save's folder and in the history folder a copy goes to, that nobody holds, are removed.
SaveWriteResult WriteSaveFile(const std::string& path, const unsigned char* data, std::size_t size,
                              const SaveWriteGuard& guard);

// Removes from folder the temporary files this program's writes left there when they were killed,
// those that nobody holds. Meant for a history folder, which holds one save's copies alone; a
// save's own folder is cleaned by its writes.
void RemoveLeftovers(const std::string& folder);

// True when path names an existing regular file (links followed).
bool IsRegularFile(const std::string& path);

// A write past the process's file-size limit must fail like a full disk instead of ending the
// program (SIGXFSZ on POSIX; nothing to do on Windows). Called once at start-up.
void IgnoreFileSizeSignal();

}  // namespace mirut::platform
