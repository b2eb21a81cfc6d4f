#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Win32-only helpers of the file services: handles that close themselves, the file functions
// taking the core's UTF-8 paths, which file a name stands for, the folder a file lies in, the
// path limit, the program's temporary files, and writes that keep a file what it is.
namespace mirut::platform::win32 {

// Closes on every early return; the one close whose result matters is made by Close().
class Handle {
 public:
  using Closer = BOOL(WINAPI*)(HANDLE);
  explicit Handle(HANDLE h, Closer close = ::CloseHandle) : h_(h), close_(close) {}
  ~Handle() {
    if (valid()) close_(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  HANDLE get() const { return h_; }
  bool Close() {
    if (!valid()) return false;
    const HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return close_(h) != FALSE;
  }

 private:
  HANDLE h_;
  Closer close_;
};

// The W functions of the file services, for UTF-8 paths. A path that is not valid UTF-8, or
// longer than the path limit (FitsPathLimit), reaches no file function: the call fails as the
// system fails a name it refuses, with ERROR_INVALID_NAME or ERROR_FILENAME_EXCED_RANGE as the
// last error. So a long name behaves alike under every system, whether or not it would take it.
HANDLE OpenPath(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
DWORD AttributesOf(const std::string& path);  // INVALID_FILE_ATTRIBUTES when refused
bool DeletePath(const std::string& path);
bool MovePath(const std::string& from, const std::string& to, DWORD flags);
bool CreateFolder(const std::string& path);
// Gives the file open as file (opened with DELETE access) the name to, never over a file that
// exists there (ERROR_ALREADY_EXISTS then). It works while the file is held without sharing.
bool RenameOpenFile(HANDLE file, const std::string& to);

// The full path of path, taken apart where the system finds its last component: folder ends in
// its separator, name is not empty. nullopt when path names no file in a folder (it ends in a
// separator, or cannot be made absolute).
struct FullName {
  std::string folder;
  std::string name;
};
std::optional<FullName> FullNameOf(const std::string& path);

// What the file system knows of the file or folder path, looked at without reading it, so that
// it works also while another program holds the file without sharing. nullopt when there is no
// such file, and for devices and pipes.
std::optional<BY_HANDLE_FILE_INFORMATION> FileInfo(const std::string& path);

// What a name stands for. kOther: a device, a pipe or the console; kUnknown: it cannot be
// looked at (no access, a name the system refuses).
enum class Kind { kMissing, kFile, kFolder, kOther, kUnknown };
Kind KindOf(const std::string& path);

// One file under two names: the same volume and the same file index.
bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b);

// The full path of the folder that holds path, ending in its separator; nullopt when path
// names no file in a folder (it ends in a separator, or cannot be made absolute).
std::optional<std::string> FolderOf(const std::string& path);

// SetFileAttributesW with the attributes that may be set, FILE_ATTRIBUTE_NORMAL for none.
bool SetSettableAttributes(const std::string& path, DWORD attributes);
// The attributes of those that may be set; 0 for none.
DWORD SettableAttributes(DWORD attributes);

// The characters the system counts in path: its UTF-16 units (a character outside the BMP is
// two). nullopt when it is not valid UTF-8.
std::optional<std::size_t> SystemLength(const std::string& path);
// True when path is short enough for the file functions to take it whole: MAX_PATH - 1
// characters, counted as above, the most that a name without the "\\?\" prefix may have.
bool FitsPathLimit(const std::string& path);

// The program's temporary files: "~mirut_e-", 16 upper-case hexadecimal digits, ".new.tmp".
bool IsOwnTempName(std::string_view name);
// Creates a new temporary file of that form in folder (a full path ending in its separator),
// held open without sharing, with DELETE access so that it can be renamed while held; its path
// goes to name. INVALID_HANDLE_VALUE when none can be made there: no such name fits the path
// limit, or the folder takes no new file.
HANDLE CreateOwnTemp(const std::string& folder, std::string& name);
// Removes the program's temporary files in folder that nobody holds: left by a program that
// ended before it could remove them. Other files, and saves moved aside, are never touched.
void RemoveStaleTemps(const std::string& folder);

// A save moved aside while its write checks it: "~mirut_e-", 16 digits as above, ".old.", the
// save's name, ".tmp". The save's name for such a name, nullopt for any other.
std::optional<std::string> AsideSaveName(std::string_view name);
// A fresh aside path in folder for the save named saveName; "" when it does not fit the limit.
std::string NewAsideName(const std::string& folder, const std::string& saveName);
// The asides in folder of the save named saveName (its case ignored), as full paths.
std::vector<std::string> AsidesOf(const std::string& folder, const std::string& saveName);

// Through the hooks of the save-file access (file_io_hooks.h).
bool SeekTo(HANDLE file, std::uint64_t position);
bool WriteAllTo(HANDLE file, const unsigned char* data, std::size_t size);
// Reads the whole disk file from its start. False when it cannot be read to its end;
// noMemory tells when no buffer of its length could be had.
bool ReadAllFrom(HANDLE file, std::vector<unsigned char>& out, bool& noMemory);

// Makes data the whole content of the open disk file where it is, old being its content now.
// Growth is written first, so that a full disk shows before a byte of old has changed; then
// the content is overwritten from its start, cut to its new length and flushed. On a failure
// after the first changed byte old is written back as far as the disk allows; restored, when
// given, tells whether it was written back whole and flushed.
bool OverwriteInPlace(HANDLE file, const std::vector<unsigned char>& old,
                      const unsigned char* data, std::size_t size, bool* restored = nullptr);

}  // namespace mirut::platform::win32
