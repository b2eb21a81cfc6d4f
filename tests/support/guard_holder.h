#pragma once

// The guard_holder program run as a second real process, which holds the single-instance guard
// like a running copy of the tool until its standard input closes. Wait() gives its exit code:
// 0 once released, 1 when another copy had the guard, kKilled after Kill().
#ifdef _WIN32
#include "support/win32_child.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#endif

#include <functional>
#include <string>

namespace mirut::test {

#ifdef _WIN32
class GuardHolder : public ChildProcess {
 public:
  static constexpr int kKilled = 255;
  GuardHolder() : ChildProcess("\"" + HelperPath("guard_holder.exe") + "\"") {}
  void Release() { CloseInput(); }
  void Kill() { Terminate(); }
};
#else
class GuardHolder {
 public:
  static constexpr int kKilled = 128 + SIGKILL;
  GuardHolder() = default;
  GuardHolder(const GuardHolder&) = delete;
  GuardHolder& operator=(const GuardHolder&) = delete;
  ~GuardHolder() {
    if (pid_ > 0 && !waited_) {
      Kill();
      Wait();
    }
  }

  // Exit code of a child in which prepare failed: the program never ran.
  static constexpr int kNotPrepared = 126;

  // Starts it without waiting for its answer, so that several can race for the guard. prepare,
  // when given, runs in the child before the program starts (to change what the system does
  // for it); false ends the child with kNotPrepared.
  void Spawn(const std::function<bool()>& prepare = {}) {
    int in[2], out[2];
    if (::pipe(in) != 0) return;
    if (::pipe(out) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      if (prepare && !prepare()) ::_exit(kNotPrepared);
      ::execl(MIRUT_GUARD_HOLDER, MIRUT_GUARD_HOLDER, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = ::fdopen(out[0], "r");
  }

  // "held" when it got the guard, "busy" when another copy had it.
  std::string ReadLine() {
    char line[16] = {};
    if (!from_child_) return "no child";
    if (!std::fgets(line, sizeof line, from_child_)) return "eof";
    const std::string text(line);
    return text.substr(0, text.find('\n'));
  }

  std::string Start() {
    Spawn();
    return ReadLine();
  }

  // Lets it end normally.
  void Release() {
    if (to_child_ >= 0) ::close(to_child_);
    to_child_ = -1;
  }
  void Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
  }

  int Wait() {
    int status = 0;
    const bool reaped = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_;
    waited_ = true;
    if (from_child_) std::fclose(from_child_);
    from_child_ = nullptr;
    Release();
    if (!reaped) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  FILE* from_child_ = nullptr;
  bool waited_ = false;
};
#endif

}  // namespace mirut::test
