// Window placement memory through the store itself, on both platforms: which key each window
// reads and writes, where a window stands whatever the store holds, and the report of a save
// that fails.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "about/Aboutman.h"
#include "app/Unit1.h"
#include "placement/placement.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "platform/regstore.h"
#include "support/fake_ui.h"
#include "support/param_name.h"
#include "support/placement_store.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

struct Window {
  const char* key;
  std::function<std::unique_ptr<forms::TForm>()> make;
};

const Window kWindows[] = {
    {placement::kUnit1Key, [] { return std::make_unique<app::TForm1>(); }},
    {placement::kUnit2Key, [] { return std::make_unique<editors::TForm2>(nullptr); }},
    {placement::kUnit3Key, [] { return std::make_unique<editors::TForm3>(nullptr); }},
    {placement::kAboutKey, [] { return std::make_unique<about::TfrmAboutMan>(nullptr); }},
};

void PrintTo(const Window& w, std::ostream* os) { *os << w.key; }

// The last part of the window's key: UNIT1, Aboutman.
std::string WindowName(const Window& w) {
  const std::string key = w.key;
  return key.substr(key.rfind('\\') + 1);
}

class PlacementWindowRow : public ::testing::TestWithParam<Window> {};

}  // namespace

// Every window has bounds of its own stored, and another window's would fit it just as well.
TEST_P(PlacementWindowRow, EachWindowRestoresFromAndSavesToItsOwnKey) {
  const Window& w = GetParam();
  const struct {
    const char* key;
    QRect bounds;
  } stored[] = {
      {placement::kUnit1Key, {10, 20, 300, 200}},
      {placement::kUnit2Key, {30, 40, 460, 470}},
      {placement::kUnit3Key, {50, 60, 700, 450}},
      {placement::kAboutKey, {70, 80, 350, 330}},
  };
  test::IsolatedHome home;
  test::FakeUi ui;
  QRect own;
  for (const auto& s : stored) {
    test::StoreBounds(s.key, s.bounds);
    if (s.key == w.key) own = s.bounds;
  }
  const std::unique_ptr<forms::TForm> form = w.make();
  EXPECT_EQ(form->Position, forms::TPosition::poDesigned);
  EXPECT_EQ(form->BoundsRect(), own);
  form->Show();
  EXPECT_EQ(form->BoundsRect(), own);
  const QRect moved = own.translated(5, 7).adjusted(0, 0, -3, -2);
  form->SetBounds(moved);
  form->close();
  for (const auto& s : stored) EXPECT_EQ(test::StoredBounds(s.key), s.key == w.key ? moved : s.bounds) << s.key;
  EXPECT_TRUE(ui.messages.empty());
}

// Outer bounds hold the client area, whatever frame the system reports (Qt on Windows takes the
// invisible resize border off every frame, also off a dialog's, which has none that wide), and a
// window closed and opened again comes back exactly where and as large as it was.
TEST_P(PlacementWindowRow, StoredBoundsHoldTheClientAndComeBackUnchanged) {
  const Window& w = GetParam();
  test::IsolatedHome home;
  test::FakeUi ui;
  QRect first;
  for (int round = 0; round < 2; ++round) {
    const std::unique_ptr<forms::TForm> form = w.make();
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(50);  // the frame may come later than the window
    const QSize client = form->geometry().size();
    form->close();
    const QRect stored = test::StoredBounds(w.key);
    EXPECT_GE(stored.width(), client.width()) << "round " << round;
    EXPECT_GE(stored.height(), client.height()) << "round " << round;
    if (round == 0) first = stored;
    else EXPECT_EQ(stored, first);
  }
  EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Placement, PlacementWindowRow, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return WindowName(info.param); });

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Beyond {
  std::int32_t top, left, width, height;
  QRect shown;            // invalid: anywhere on the screen
  bool topRight = false;  // against the top and right edges of the screen
};

struct BeyondRow {
  const char* what;
  Beyond (*at)(const QRect& s);  // on the screen's available area, known only once the application runs
};

void PrintTo(const BeyondRow& row, std::ostream* os) { *os << row.what; }

const BeyondRow kBeyondRows[] = {
    {"the largest values", [](const QRect& s) { return Beyond{kMin, kMax, kMax, kMax, s}; }},
    {"the smallest place, sizes beyond any screen",
     [](const QRect& s) { return Beyond{kMax, kMin, 40000, 40000, s}; }},
    {"negative sizes", [](const QRect&) { return Beyond{100, 100, kMin, -1, {}}; }},
    {"off the bottom right",
     [](const QRect& s) {
       return Beyond{1500 + s.bottom(), 2000 + s.right(), 297, 179,
                     {s.right() + 1 - 297, s.bottom() + 1 - 179, 297, 179}};
     }},
    // Its place only: a system may keep a framed window wider than 30 (Windows does).
    {"far off the top right", [](const QRect&) { return Beyond{-10000, 10000, 30, 40, {}, true}; }},
    {"half across the left edge",
     [](const QRect& s) { return Beyond{100, s.left() - 150, 297, 179, {s.left(), 100, 297, 179}}; }},
    {"larger than the screen",
     [](const QRect& s) { return Beyond{s.top(), s.left(), s.width() + 200, s.height() + 100, s}; }},
    {"the whole screen", [](const QRect& s) { return Beyond{s.top(), s.left(), s.width(), s.height(), s}; }},
    {"on the screen", [](const QRect&) { return Beyond{100, 50, 400, 200, {50, 100, 400, 200}}; }},
};

using BeyondCase = std::tuple<Window, BeyondRow>;

class PlacementBeyondRow : public ::testing::TestWithParam<BeyondCase> {};

}  // namespace

// A place on a screen that is gone, or sizes no screen has, never leave a window out of reach
// (nor make it take the memory of a window of that size); the values it saves are those of the
// window as it then is.
TEST_P(PlacementBeyondRow, StoredBoundsBeyondTheScreensBringTheWindowOntoOne) {
  const auto& [w, row] = GetParam();
  const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
  const Beyond c = row.at(s);
  test::IsolatedHome home;
  test::FakeUi ui;
  test::StoreBounds(w.key, c.top, c.left, c.width, c.height);
  const std::unique_ptr<forms::TForm> form = w.make();
  form->Show();
  const QRect shown = form->BoundsRect();
  if (c.shown.isValid()) {
    EXPECT_EQ(shown, c.shown);
  }
  if (c.topRight) {
    EXPECT_EQ(shown.top(), s.top());
    EXPECT_EQ(shown.right(), s.right());
    EXPECT_EQ(shown.height(), 40);
  }
  EXPECT_TRUE(s.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  form->close();
  EXPECT_EQ(test::StoredBounds(w.key), shown);
  EXPECT_TRUE(ui.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Placement, PlacementBeyondRow,
                         ::testing::Combine(::testing::Values(kWindows[0], kWindows[3]),
                                            ::testing::ValuesIn(kBeyondRows)),
                         [](const auto& info) {
                           return WindowName(std::get<0>(info.param)) + "_" + test::TestName(std::get<1>(info.param).what);
                         });

// The text is built from the program's own words in the core's encoding and read back from it,
// so it comes out right whatever the system's code page.
TEST(Placement, ASaveThatFailsIsReportedInTheProgramsOwnWordsAndTheWindowStillCloses) {
  test::IsolatedHome home;
  test::TempDir dir;
  test::FakeUi ui;
#ifdef _WIN32
  const std::string unwritable = "HKEY_CURRENT_USER\\Software\\" + std::string(300, 'x');  // too long a name
#else
  test::WriteAll(dir.File("file"), "a file where a folder should be");
  const std::string unwritable = dir.File("file") + "/mirut_e";
#endif
  struct Root {
    explicit Root(const std::string& root) { platform::Registry::SetRoot(root); }
    ~Root() { platform::Registry::SetRoot(""); }
  } root(unwritable);
  for (const Window* w : {&kWindows[0], &kWindows[3]}) {
    SCOPED_TRACE(w->key);
    ui.messages.clear();
    const std::unique_ptr<forms::TForm> form = w->make();
    form->Show();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ui.Texts(), QStringList{QStringLiteral("'Top' の設定に失敗しました.")});
    for (const auto& m : ui.messages) {
      EXPECT_EQ(m.icon, forms::MsgIcon::Stop);
      EXPECT_EQ(m.caption, "Mirut_e");
    }
  }
}
