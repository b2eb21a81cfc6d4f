#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The system calls through which the Win32 save-file access and copy read, write, flush, set a
// file's attributes and close. Tests replace them to play a disk that returns short reads or
// fails to write or flush, or a file system that keeps no attributes, which a healthy disk never
// does on demand; the product never changes them.
namespace mirut::platform::win32 {

struct FileIoHooks {
  BOOL(WINAPI* read)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* write)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* flush)(HANDLE);
  BOOL(WINAPI* close)(HANDLE);
  BOOL(WINAPI* setInfo)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
};

FileIoHooks& SaveFileIo();

// The moments of a save's replacement at which another program (the game) may act, and the
// moves it makes. Tests play "the game saves right now" at a pause and fail a move with an error
// of their choice; the product never sets them.
enum class SavePause {
  kTempFlushed,  // the new content is on the disk beside the save, the save not yet touched
  kMovedAside,   // the save stands under its aside name, nothing at its path, not yet checked
  kMovedBack,    // refused bytes were put back at the path
};
enum class SaveMove {
  kAside,    // the save to its aside name beside it
  kIn,       // the new file to the save's path
  kBack,     // refused bytes from the aside name back to the save's path
  kHistory,  // the aside, or a temp holding a copy, to its name in the history
};
struct SaveWriteHooks {
  std::function<void(SavePause, const std::string& path)> pause;
  // Renames the open file to `to`, never over a file that exists (RenameOpenFile). Unset: that.
  std::function<bool(SaveMove, HANDLE file, const std::string& to)> move;
};

SaveWriteHooks& SaveWriteSteps();

}  // namespace mirut::platform::win32
