// The guard across real Wine or Windows processes: a second copy is refused while the first
// lives, and the guard goes with its holder however it ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/instance_guard.h"

namespace {

// guard_holder.exe is built beside this test program.
std::string HolderPath() {
  char self[MAX_PATH + 1] = {};
  const DWORD n = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1) + "guard_holder.exe";
}

struct Holder {
  PROCESS_INFORMATION pi{};
  HANDLE to_child = nullptr;
  HANDLE from_child = nullptr;

  Holder() = default;
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() {
    if (pi.hProcess) {
      ::TerminateProcess(pi.hProcess, 255);
      Wait();
    }
    CloseInput();
    if (from_child) ::CloseHandle(from_child);
  }

  std::string Start() {
    Spawn();
    return ReadLine();
  }

  void Spawn() {
    // Only the child's ends are inherited, so one holder never keeps another's input open.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!::CreatePipe(&child_in, &to_child, &inherit, 0)) return;
    if (!::CreatePipe(&from_child, &child_out, &inherit, 0)) return;
    ::SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = child_in;
    si.hStdOutput = child_out;
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    std::string cmd = "\"" + HolderPath() + "\"";
    if (!::CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                          &pi)) {
      pi = {};
    }
    ::CloseHandle(child_in);
    ::CloseHandle(child_out);
  }

  std::string ReadLine() {
    if (!pi.hProcess) return "no child";
    std::string line;
    char c;
    DWORD got = 0;
    while (::ReadFile(from_child, &c, 1, &got, nullptr) && got == 1) {
      if (c == '\n') return line;
      if (c != '\r') line += c;
    }
    return "eof";
  }

  void CloseInput() {
    if (to_child) ::CloseHandle(to_child);
    to_child = nullptr;
  }

  void Terminate() { ::TerminateProcess(pi.hProcess, 255); }

  // The exit code, or -1 when the holder did not end in time.
  int Wait() {
    if (!pi.hProcess) return -1;
    DWORD code = 0;
    const bool ended = ::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0;
    if (!ended) ::TerminateProcess(pi.hProcess, 255);
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
    pi = {};
    return ended ? static_cast<int>(code) : -1;
  }
};

TEST(InstanceGuardWin32, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder first, second;
  ASSERT_EQ(first.Start(), "held");
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex"));
  EXPECT_EQ(second.Start(), "busy");
  EXPECT_EQ(second.Wait(), 1);
  first.CloseInput();  // the holder exits normally
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
}

TEST(InstanceGuardWin32, NoStaleGuardAfterTheHolderIsTerminated) {
  Holder first;
  ASSERT_EQ(first.Start(), "held");
  first.Terminate();
  EXPECT_EQ(first.Wait(), 255);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder again;
  EXPECT_EQ(again.Start(), "held");
}

TEST(InstanceGuardWin32, OfManySimultaneousStartsExactlyOneWins) {
  constexpr int kStarts = 8;
  Holder holders[kStarts];
  for (auto& h : holders) h.Spawn();  // all are started before any result is read
  int held = 0;
  for (auto& h : holders) held += h.ReadLine() == "held";
  EXPECT_EQ(held, 1);
}

// The loser of a race sees the mutex appear between its open and its create. It must refuse,
// and must not keep the winner's mutex alive once the winner is gone.
TEST(InstanceGuardWin32, CreateRefusesAMutexMadeMeanwhileAndLetsItGo) {
  const std::string name = "MirutTestGuard" + std::to_string(std::random_device{}());
  HANDLE winner = ::CreateMutexA(nullptr, FALSE, name.c_str());
  ASSERT_NE(winner, nullptr);
  EXPECT_FALSE(mirut::platform::CreateGuard(name));
  ::CloseHandle(winner);
  EXPECT_FALSE(mirut::platform::OpenGuard(name));

  EXPECT_TRUE(mirut::platform::CreateGuard(name));
  EXPECT_TRUE(mirut::platform::OpenGuard(name));
  EXPECT_TRUE(mirut::platform::CreateGuard(name));  // the holder asking again is no rival
}

}  // namespace
