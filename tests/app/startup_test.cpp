// Start-up: a second copy is refused while another holds the guard; otherwise the menu runs until
// it closes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/Project1.h"
#include "app/Unit1.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// Another copy of the program, as far as the guard can tell.
struct OtherCopy {
  pid_t pid = -1;
  int keep_alive = -1;  // the holder runs until its standard input closes
  OtherCopy() {
    int out[2], in[2];
    if (::pipe(out) != 0 || ::pipe(in) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execl(MIRUT_GUARD_HOLDER, MIRUT_GUARD_HOLDER, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(in[0]);
    keep_alive = in[1];
    char line[8] = {};
    if (::read(out[0], line, sizeof line - 1) <= 0) pid = -1;
    ::close(out[0]);
  }
  ~OtherCopy() {
    if (keep_alive >= 0) ::close(keep_alive);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

TEST(Startup, SecondCopySaysSoAndEndsWithoutAMenu) {
  test::IsolatedHome home;
  test::FakeUi ui;
  OtherCopy other;
  ASSERT_GT(other.pid, 0);
  QTimer failsafe;  // should the menu come up after all, the test must still end
  failsafe.setSingleShot(true);
  QObject::connect(&failsafe, &QTimer::timeout, [] {
    if (app::Form1) app::Form1->close();
  });
  failsafe.start(5000);
  EXPECT_EQ(app::RunApplication(), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "すでに起動しています");
  EXPECT_EQ(ui.messages[0].icon, forms::MsgIcon::None);
  EXPECT_EQ(ui.messages[0].caption, "Mirut_e");
  EXPECT_EQ(app::Form1, nullptr);
  EXPECT_EQ(::kill(other.pid, 0), 0) << "the first copy must be unaffected";
}

TEST(Startup, RunsTheMenuUntilItClosesAndStartsAgainAfterAKilledCopy) {
  test::IsolatedHome home;
  test::FakeUi ui;
  { OtherCopy killed; }  // held the guard, then died by SIGKILL
  bool shown = false;
  QTimer::singleShot(0, [&] {
    ASSERT_NE(app::Form1, nullptr);
    shown = app::Form1->isVisible();
    app::Form1->close();
  });
  EXPECT_EQ(app::RunApplication(), 0);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(app::Form1, nullptr);
}
