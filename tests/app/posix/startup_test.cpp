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
#include "support/guard_holder.h"
#include "support/temp_dir.h"

using namespace mirut;


TEST(Startup, SecondCopySaysSoAndEndsWithoutAMenu) {
  test::IsolatedHome home;
  test::FakeUi ui;
  test::GuardHolder other;  // another copy of the program, as far as the guard can tell
  ASSERT_EQ(other.Start(), "held");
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
  EXPECT_EQ(::kill(other.pid(), 0), 0) << "the first copy must be unaffected";
}

TEST(Startup, RunsTheMenuUntilItClosesAndStartsAgainAfterAKilledCopy) {
  test::IsolatedHome home;
  test::FakeUi ui;
  {
    test::GuardHolder killed;  // held the guard, then died by SIGKILL
    ASSERT_EQ(killed.Start(), "held");
  }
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
