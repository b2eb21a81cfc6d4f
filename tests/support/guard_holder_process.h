#pragma once

// POSIX only: the guard_holder program run as a second real process, which holds the
// single-instance guard like a running copy of the tool until its standard input closes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace mirut::test {

class GuardHolderProcess {
 public:
  GuardHolderProcess() = default;
  GuardHolderProcess(const GuardHolderProcess&) = delete;
  GuardHolderProcess& operator=(const GuardHolderProcess&) = delete;
  ~GuardHolderProcess() {
    if (pid_ > 0 && !waited_) {
      Kill();
      Wait();
    }
  }

  // Starts it without waiting for its answer, so that several can race for the guard.
  void Spawn() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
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
  void Kill() { ::kill(pid_, SIGKILL); }

  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    if (from_child_) std::fclose(from_child_);
    from_child_ = nullptr;
    Release();
    return status;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  FILE* from_child_ = nullptr;
  bool waited_ = false;
};

}  // namespace mirut::test
