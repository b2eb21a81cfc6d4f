#pragma once

#include <windows.h>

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

}  // namespace mirut::platform::win32
