#pragma once

// A helper program started as a second real Windows (or Wine) process, talking over its standard
// input and output: it reports a line once it is ready and ends when its input closes.
#include <windows.h>

#include <string>
#include <utility>

#include "support/win32_text.h"

namespace mirut::test {

// The path of a helper program built beside the running test program.
inline std::string HelperPath(const std::string& name) {
  wchar_t self[MAX_PATH + 1] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::string path = FromUtf16(std::wstring_view(self, n));
  return path.substr(0, path.find_last_of("\\/") + 1) + name;
}

class ChildProcess {
 public:
  // commandLine: the program's quoted path and its arguments, in UTF-8; the child gets them in
  // UTF-16, whatever the system's code page can spell.
  explicit ChildProcess(std::string commandLine) : command_(std::move(commandLine)) {}
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pi_.hProcess) {
      ::TerminateProcess(pi_.hProcess, 255);
      Wait();
    }
    CloseInput();
    if (from_child_) ::CloseHandle(from_child_);
  }

  // Starts the program and returns its first line.
  std::string Start() {
    Spawn();
    return ReadLine();
  }

  void Spawn() {
    // Only the child's ends are inherited, so one child never keeps another's input open.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!::CreatePipe(&child_in, &to_child_, &inherit, 0)) return;
    if (!::CreatePipe(&from_child_, &child_out, &inherit, 0)) return;
    ::SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in;
    si.hStdOutput = child_out;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::wstring cmd = ToUtf16(command_);  // CreateProcessW may write into it
    if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                          &pi_)) {
      pi_ = {};
    }
    ::CloseHandle(child_in);
    ::CloseHandle(child_out);
  }

  std::string ReadLine() {
    if (!pi_.hProcess) return "no child";
    std::string line;
    char c;
    DWORD got = 0;
    while (::ReadFile(from_child_, &c, 1, &got, nullptr) && got == 1) {
      if (c == '\n') return line;
      if (c != '\r') line += c;
    }
    return "eof";
  }

  void CloseInput() {
    if (to_child_) ::CloseHandle(to_child_);
    to_child_ = nullptr;
  }

  void Terminate() { ::TerminateProcess(pi_.hProcess, 255); }

  // The exit code, or -1 when the child did not end in time.
  int Wait() {
    if (!pi_.hProcess) return -1;
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(pi_.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(pi_.hProcess, 255);
    ::GetExitCodeProcess(pi_.hProcess, &code);
    ::CloseHandle(pi_.hProcess);
    ::CloseHandle(pi_.hThread);
    pi_ = {};
    return ended ? static_cast<int>(code) : -1;
  }

 private:
  std::string command_;
  PROCESS_INFORMATION pi_{};
  HANDLE to_child_ = nullptr;
  HANDLE from_child_ = nullptr;
};

}  // namespace mirut::test
