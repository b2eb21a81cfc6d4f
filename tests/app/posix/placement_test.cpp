// Window placement memory: what a window does with the values it finds in the store, and what it
// leaves there when it closes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <functional>

#include "app/Unit1.h"
#include "placement/placement.h"
#include "editors/Unit2.h"
#include "forms/application.h"
#include "platform/regstore.h"
#include "support/fake_ui.h"
#include "support/posix_store.h"
#include "support/temp_dir.h"

using namespace mirut;
using forms::TPosition;

namespace {

// Ends just after the key's line, so a case only has to append its value lines to put them under
// UNIT1.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QEV\\MIRUT_E\\UNIT1]\n";

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Centres on the full screen geometry, not the available area that Screen() gives. On a 1920x1080
// screen a 297x179 window lands at (811, 450), the halves being cut off by integer division.
QRect Centred(QSize size) {
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  return QRect(QPoint((s.width() - size.width()) / 2, (s.height() - size.height()) / 2), size);
}

}  // namespace

TEST(Placement, RestoreFollowsWhatTheStoreHolds) {
  const QRect designed(34, 430, 297, 179);
  const struct Case {
    const char* what;
    // Dwords are hexadecimal: Top 64 is 100, Left 32 is 50, Width 190 is 400 and Height c8 is 200,
    // which makes QRect(50, 100, 400, 200). Top ffffd8f0 is -10000 as a signed number.
    std::string store;  // "" = no store file at all
    // Bounds before Show. The cases expect values to count in the order Top, Left, Width, Height
    // up to the first unusable one: with Width missing, the stored Height of 200 is ignored and
    // 179 stays; with a bad Top, Left is ignored too.
    QRect afterCreate;
    // poDesigned is expected only where all four values could be read.
    TPosition position;
  } cases[] = {
      {"first run, no store", "", designed, TPosition::poScreenCenter},
      {"all four values", kHeader + "\"Top\"=dword:00000064\n\"Left\"=dword:00000032\n\"Width\"=dword:00000190\n\"Height\"=dword:000000c8\n",
       QRect(50, 100, 400, 200), TPosition::poDesigned},
      {"Top and Left but no Width", kHeader + "\"Top\"=dword:00000064\n\"Left\"=dword:00000032\n\"Height\"=dword:000000c8\n",
       QRect(50, 100, 297, 179), TPosition::poScreenCenter},
      {"Width stored as a string", kHeader + "\"Top\"=dword:00000064\n\"Left\"=dword:00000032\n\"Width\"=\"400\"\n\"Height\"=dword:000000c8\n",
       QRect(50, 100, 297, 179), TPosition::poScreenCenter},
      {"Top stored as 4 bytes of binary", kHeader + "\"Top\"=hex:64,00,00,00\n\"Left\"=dword:00000032\n",
       designed, TPosition::poScreenCenter},
      {"below any usable size: kept; off the screen: brought onto it",
       kHeader + "\"Top\"=dword:ffffd8f0\n\"Left\"=dword:00002710\n\"Width\"=dword:0000001e\n\"Height\"=dword:00000028\n",
       QRect(Screen().right() + 1 - 30, Screen().top(), 30, 40), TPosition::poDesigned},
      {"a store that is not an export file", "\x01\x02 not a registry file [", designed, TPosition::poScreenCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::IsolatedHome home;
    test::FakeUi ui;
    // Must come before the form is constructed, because the constructor already applies the stored
    // values.
    if (!c.store.empty()) test::PlantStore(home, c.store);
    app::TForm1 form;
    EXPECT_EQ(form.BoundsRect(), c.afterCreate);
    EXPECT_EQ(form.Position, c.position);
    form.Show();
    // With poScreenCenter a restored Top and Left are given up at Show, and only the size carries
    // over.
    const QRect shown = c.position == TPosition::poScreenCenter ? Centred(c.afterCreate.size()) : c.afterCreate;
    EXPECT_EQ(form.BoundsRect(), shown);
    EXPECT_TRUE(ui.messages.empty());
    form.hide();
  }
}

TEST(Placement, MovedAndResizedWindowComesBackWithTheSameBounds) {
  test::IsolatedHome home;
  test::FakeUi ui;
  // Four different numbers, so that two values swapped on saving or reading would show.
  const QRect moved(123, 77, 411, 233);
  {
    app::TForm1 form;
    form.Show();
    form.SetBounds(moved);
    // Closing is what writes the bounds, so it has to precede the reads below.
    form.close();
  }
  platform::Registry reg;
  ASSERT_TRUE(reg.OpenKey(placement::kUnit1Key, false));
  EXPECT_EQ(reg.ReadInteger("Top"), 77);
  EXPECT_EQ(reg.ReadInteger("Left"), 123);
  EXPECT_EQ(reg.ReadInteger("Width"), 411);
  EXPECT_EQ(reg.ReadInteger("Height"), 233);
  app::TForm1 again;
  again.Show();
  EXPECT_EQ(again.BoundsRect(), moved);
  EXPECT_EQ(again.Position, TPosition::poDesigned);
  EXPECT_TRUE(ui.messages.empty());
}

TEST(Placement, EachWindowHasItsOwnKey) {
  test::IsolatedHome home;
  test::FakeUi ui;
  app::TForm1 menu;
  menu.Show();
  {
    editors::TForm2 editor(&menu);
    editor.Show();
    editor.SetBounds(QRect(5, 6, 300, 310));
    editor.close();
  }
  platform::Registry reg;
  // The menu is still open and has saved nothing, so its key must not exist yet; the editor's
  // close wrote only its own.
  EXPECT_FALSE(reg.OpenKey(placement::kUnit1Key, false));
  ASSERT_TRUE(reg.OpenKey(placement::kUnit2Key, false));
  EXPECT_EQ(reg.ReadInteger("Height"), 310);
}
