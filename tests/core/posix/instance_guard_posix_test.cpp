// The guard across real processes: a second copy is refused while the first lives, and the guard
// goes with its holder however it ends.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/instance_guard.h"
#include "support/temp_dir.h"

namespace {

struct Holder {
  pid_t pid = -1;
  int to_child = -1;
  FILE* from_child = nullptr;

  std::string Start() {
    Spawn();
    return ReadLine();
  }

  void Spawn() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(MIRUT_GUARD_HOLDER, MIRUT_GUARD_HOLDER, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child = in[1];
    from_child = ::fdopen(out[0], "r");
  }

  std::string ReadLine() {
    char line[16] = {};
    if (!from_child) return "no child";
    if (!std::fgets(line, sizeof line, from_child)) return "eof";
    return std::string(line, line + std::string(line).find('\n'));
  }

  int Wait() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (from_child) std::fclose(from_child);
    if (to_child >= 0) ::close(to_child);
    return status;
  }
};

}  // namespace

TEST(InstanceGuard, SecondProcessIsRefusedWhileTheFirstHoldsIt) {
  mirut::test::IsolatedHome home;
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder first, second;
  ASSERT_EQ(first.Start(), "held");
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex"));
  EXPECT_EQ(second.Start(), "busy");
  EXPECT_EQ(WEXITSTATUS(second.Wait()), 1);
  ::close(first.to_child);  // the holder exits normally
  first.to_child = -1;
  EXPECT_EQ(WEXITSTATUS(first.Wait()), 0);
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
}

TEST(InstanceGuard, NoStaleGuardAfterTheHolderIsKilled) {
  mirut::test::IsolatedHome home;
  Holder first;
  ASSERT_EQ(first.Start(), "held");
  ::kill(first.pid, SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(first.Wait()));
  EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
  Holder again;
  EXPECT_EQ(again.Start(), "held");
  ::kill(again.pid, SIGKILL);
  again.Wait();
}

TEST(InstanceGuard, OfManySimultaneousStartsExactlyOneWins) {
  mirut::test::IsolatedHome home;
  constexpr int kStarts = 8;
  Holder holders[kStarts];
  for (auto& h : holders) h.Spawn();  // all are started before any result is read
  int held = 0;
  for (auto& h : holders) held += h.ReadLine() == "held";
  EXPECT_EQ(held, 1);
  for (auto& h : holders) {
    ::kill(h.pid, SIGKILL);
    h.Wait();
  }
}
