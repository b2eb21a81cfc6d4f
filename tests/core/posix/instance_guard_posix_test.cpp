// The guard's race on POSIX: the loser of two simultaneous starts is refused when it creates
// its own guard while the other copy holds one. Where the lock cannot be taken at all, the tool
// starts unguarded.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>

#include "platform/instance_guard.h"
#include "support/guard_holder.h"
#include "support/temp_dir.h"

using mirut::test::GuardHolder;

// The loser is the one that finds no guard when it looks, and the other's when it creates its
// own. Made certain here by letting the other copy hold the guard before this one creates it.
TEST(InstanceGuard, CreatingIsRefusedWhileAnotherProcessHoldsTheGuard) {
  mirut::test::IsolatedHome home;
  GuardHolder winner;
  ASSERT_EQ(winner.Start(), "held");
  EXPECT_FALSE(mirut::platform::CreateGuard("AppMutex"));
  EXPECT_TRUE(mirut::platform::OpenGuard("AppMutex")) << "the refused attempt must not take the guard";
  winner.Release();
  winner.Wait();
  EXPECT_TRUE(mirut::platform::CreateGuard("AppMutex"));
  GuardHolder later;
  EXPECT_EQ(later.Start(), "busy");
}

namespace {

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kAuditArch = 0;
#endif

// From here on, every flock of this process and of the programs it starts fails with error, as
// on a network folder without a lock daemon (ENOLCK). False when the system will not do that.
bool FailFlockWith(int error) {
  if (kAuditArch == 0) return false;
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

// Only "held by another" refuses a start; any other failure of the lock says nothing about
// other copies, and the tool then runs without a guard rather than never.
TEST(InstanceGuard, ALockThatCannotBeTakenStartsTheToolUnguarded) {
  const struct {
    const char* name;
    int error;
    const char* says;
  } cases[] = {
      {"no locks on this file system (ENOLCK)", ENOLCK, "held"},
      {"locks refused for this file (EINVAL)", EINVAL, "held"},
      {"held by another (EWOULDBLOCK)", EWOULDBLOCK, "busy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mirut::test::IsolatedHome home;
    GuardHolder cannotLock;
    cannotLock.Spawn([&c] { return FailFlockWith(c.error); });
    const std::string said = cannotLock.ReadLine();
    if (said == "eof" && cannotLock.Wait() == GuardHolder::kNotPrepared) GTEST_SKIP() << "no seccomp filter here";
    EXPECT_EQ(said, c.says);
    if (said == "held") {
      // It holds no lock: neither a look nor a copy that can lock takes it for a running copy.
      EXPECT_FALSE(mirut::platform::OpenGuard("AppMutex"));
      GuardHolder other;
      EXPECT_EQ(other.Start(), "held");
      other.Release();
      EXPECT_EQ(other.Wait(), 0);
      cannotLock.Release();
    }
    EXPECT_EQ(cannotLock.Wait(), said == "held" ? 0 : 1);
  }
}
