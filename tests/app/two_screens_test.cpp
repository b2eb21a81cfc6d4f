// Two screens side by side (the left one 1280 x 1024, the right one 1920 x 1080, tops aligned;
// tests/support/two_screens.json): where a restored window stands, and where help opens.
// On one screen these cases skip themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>

#include "app/Unit1.h"
#include "placement/placement.h"
#include "editors/Unit2.h"
#include "forms/help_viewer.h"
#include "platform/regstore.h"
#include "support/fake_ui.h"
#include "support/placement_store.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// The positions expected below are absolute numbers worked out from these two screens, so a skip
// or a failed assertion in SetUp keeps the test body from running.
class TwoScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::screens().size() != 2) GTEST_SKIP() << "needs the two screens of two_screens.json";
    left_ = QGuiApplication::screens()[0]->availableGeometry();
    right_ = QGuiApplication::screens()[1]->availableGeometry();
    ASSERT_EQ(left_, QRect(0, 0, 1280, 1024));
    ASSERT_EQ(right_, QRect(1280, 0, 1920, 1080));
  }
  QRect left_, right_;
};

// Finds the visible help browser by its object name among all widgets and returns the top-level
// window around it, or null when none is shown.
QWidget* HelpWindow() {
  for (QWidget* w : QApplication::allWidgets()) {
    if (w->objectName() == QStringLiteral("helpBrowser") && w->isVisible()) return w->window();
  }
  return nullptr;
}

}  // namespace

// The left screen spans x 0 to 1279, the right one 1280 to 3199. Of the window stored at 1100,
// 1000 with size 400 x 60, the left screen holds 180 x 24 pixels and the right one 220 x 60, so it
// moves to x 1280. The one at x 3500 ends at 3200 - 400 = 2800.
TEST_F(TwoScreens, ARestoredWindowStaysWhereItFitsAndIsBroughtOntoTheNearestScreenOtherwise) {
  const struct {
    const char* what;
    QRect stored, shown;
  } cases[] = {
      {"on the right screen", {1500, 100, 400, 300}, {1500, 100, 400, 300}},
      {"across both screens, wholly on them", {1100, 100, 400, 300}, {1100, 100, 400, 300}},
      {"across both, partly below the shorter one: onto the one it overlaps most", {1100, 1000, 400, 60},
       {1280, 1000, 400, 60}},
      {"where a third screen was, beyond the right one", {3500, 200, 400, 300}, {2800, 200, 400, 300}},
      {"above both, nearer the left one", {200, -900, 400, 300}, {200, 0, 400, 300}},
      {"larger than the right screen, mostly on it", {1400, 50, 2500, 1200}, {1280, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::IsolatedHome home;
    test::FakeUi ui;
    // Stored before the form is made, so the bounds are there whenever the form reads them. The
    // home is new in each pass, which keeps the cases apart.
    test::StoreBounds(placement::kUnit1Key, c.stored);
    app::TForm1 form;
    form.Show();
    EXPECT_EQ(form.BoundsRect(), c.shown);
    form.close();
  }
}

// Beside the editor, on the editor's screen: to its right where there is room, else to its left,
// narrowed where neither side has room for all of it, and never onto the other screen.
TEST_F(TwoScreens, HelpOpensBesideTheWindowThatAskedForItOnItsScreen) {
  test::IsolatedHome home;
  test::FakeUi ui;
  test::TempDir dir;
  const QString help = QString::fromStdString(dir.File("mirut_e.HLP"));
  test::WriteAll(help.toStdString(), "<html><body><a name=\"context-1\"></a>help</body></html>");
  enum Side { kRight, kLeft, kOver };
  // An editor 458 wide at x 411 leaves 411 pixels on either side, enough for a narrowed help
  // window. The one 1000 wide at x 140 leaves 140, less than the 360 that help must keep, so help
  // has to cover part of it.
  const struct {
    const char* what;
    QRect editor;
    Side side;
  } cases[] = {
      {"left screen, room on the right", {100, 100, 458, 465}, kRight},
      {"at the right edge of the left screen", {1280 - 458, 100, 458, 465}, kLeft},
      {"right screen, at its left edge", {1280, 500, 458, 465}, kRight},
      {"right screen, low down", {2000, 900, 458, 465}, kRight},
      {"at the right edge of the right screen", {3200 - 458, 300, 458, 465}, kLeft},
      {"in the middle of the left screen: narrower, on the right", {411, 100, 458, 465}, kRight},
      {"wide, in the middle of the left screen: over it", {140, 100, 1000, 465}, kOver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editors::TForm2 editor(nullptr);
    editor.SetBounds(c.editor);
    editor.Position = forms::TPosition::poDesigned;
    editor.Show();
    forms::HelpViewer::Show(&editor, help, 1);
    QWidget* window = HelpWindow();
    // Recorded without leaving the test, so that the remaining cases still run.
    if (!window) {
      ADD_FAILURE() << "no help window";
      editor.close();
      continue;
    }
    const QRect e = editor.frameGeometry();
    const QRect h = window->frameGeometry();
    const QRect screen = editor.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(h)) << h.x() << "," << h.y() << " " << h.width() << "x" << h.height();
    EXPECT_GE(h.width(), 360);
    // QRect::bottom() is the last row inside, hence the + 1. With the editor's top at 900 on the
    // right screen, help 465 high would stand at min(900, 1080 - 465) = 615.
    EXPECT_EQ(h.top(), std::min(e.top(), screen.bottom() + 1 - h.height()));
    switch (c.side) {
      // The frames touch without overlapping: an editor frame at x 100, 458 wide, has right() 557,
      // and help starts at 558.
      case kRight: EXPECT_EQ(h.left(), e.right() + 1); break;
      case kLeft: EXPECT_EQ(h.right(), e.left() - 1); break;
      case kOver: EXPECT_TRUE(h.right() == screen.right() || h.left() == screen.left()); break;
    }
    editor.close();
  }
  EXPECT_TRUE(ui.messages.empty());
}
