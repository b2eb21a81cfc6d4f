// The windows under a real window manager (X11 and openbox, as tests/support/under_window_manager.sh
// runs them), which gives each window its frame only once it is shown and a fixed dialog a
// frame other than a sizeable window's. On any other platform these cases skip themselves.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <memory>

#include "about/Aboutman.h"
#include "app/Unit1.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

class UnderWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X11 with a window manager";
    QWidget probe;
    probe.resize(100, 100);
    probe.show();
    if (!QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 5000)) {
      GTEST_SKIP() << "no window manager frames the windows";
    }
  }

  // Shows the window and waits until its frame is there and the window has settled in it.
  static void ShowFramed(forms::TForm& form) {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.frameGeometry() != form.geometry(); }, 5000));
    QTest::qWait(300);
  }

  test::IsolatedHome home_;
  test::FakeUi ui_;
};

}  // namespace

// The About box is designed by its client area, the other windows by their outer bounds; the
// About box comes first, before any window has told what a frame is, and again restored.
TEST_F(UnderWindowManager, EachWindowHasItsDesignedSizeInItsOwnFrame) {
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening == 1 ? "first opening" : "restored from its first closing");
    about::TfrmAboutMan box(nullptr);
    ShowFramed(box);
    EXPECT_EQ(box.size(), QSize(344, 302));
    EXPECT_EQ(box.BoundsRect().size(), box.frameGeometry().size());
    box.close();
  }
  const struct {
    const char* what;
    std::function<std::unique_ptr<forms::TForm>()> make;
    QSize outer;
  } windows[] = {
      {"main menu", [] { return std::make_unique<app::TForm1>(); }, {297, 179}},
      {"status editor", [] { return std::make_unique<editors::TForm2>(nullptr); }, {458, 465}},
      {"item editor", [] { return std::make_unique<editors::TForm3>(nullptr); }, {740, 457}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.what);
    const std::unique_ptr<forms::TForm> form = w.make();
    ShowFramed(*form);
    EXPECT_EQ(form->frameGeometry().size(), w.outer);
    form->close();
  }
  about::TfrmAboutMan again(nullptr);
  ShowFramed(again);
  EXPECT_EQ(again.size(), QSize(344, 302)) << "after a sizeable window has shown its frame";
  EXPECT_TRUE(ui_.messages.empty());
}
