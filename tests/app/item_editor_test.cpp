// The item editor: its four pages, the binding of its 52 fields to the file, the page buttons,
// the range check on leaving a field, and the load / clear / write cycle on real files.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <vector>

#include "editors/Unit3.h"
#include "forms/application.h"
#include "platform/regstore.h"
#include "support/fake_ui.h"
#include "support/image.h"
#include "support/temp_dir.h"

using namespace mirut;
using editors::TForm3;
using test::FakeUi;

namespace {

// Where edit n (1 ... 52) keeps its count in the file.
int OffsetOf(int n) { return n <= 16 ? 4400 + 4 * (n - 1) : 4800 + 4 * (n - 17); }

// A save of mixed bytes whose counts are all different: jewel k holds k + 1, item k 40 + k.
std::string Save() {
  // The save runs well past the last count at byte 4940, so whole-file comparisons also notice a
  // stray write between or after the counts.
  std::string bytes = test::PatternBytes(10000);
  // Edit 17 gets 40 and edit 52 gets 75. All values stay within 0 to 99, so entering and leaving
  // an untouched field raises no range message.
  for (int n = 1; n <= 52; ++n) bytes[OffsetOf(n)] = static_cast<char>(n <= 16 ? n : 23 + n);
  return bytes;
}

// One save file in a temporary directory, a scripted user interface and the shown form. Members
// are built in the order they are declared and destroyed in reverse, so home, dir and ui exist
// before the form and outlive it.
struct Editor {
  test::IsolatedHome home;
  test::TempDir dir;
  FakeUi ui;
  TForm3 form{nullptr};
  // Built from dir, which therefore has to be declared above it.
  std::string path = dir.File("MIRUT01.DAT");
  // The bytes first put on disk, kept as the baseline for what a write may change and for what the
  // backup must hold.
  std::string original;

  // Writes the file and shows the window but loads nothing, so a test can look at the unloaded
  // state first. Tests that need data call Load themselves.
  explicit Editor(const std::string& bytes = Save()) : original(bytes) {
    test::WriteAll(path, bytes);
    form.Show();
    form.activateWindow();
    // Focus checks work only in an active window. This is EXPECT because gtest's fatal assertions
    // cannot be used in a constructor, so a failure is recorded and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // Finds the field by its object name, which lets tests loop over numbers. The result is null
  // when no child has that name.
  QLineEdit* Edit(int n) const { return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n)); }
  // Sends a real mouse click instead of calling the handler, so a disabled button does nothing and
  // a field that had the focus is left as it would be by a user.
  void Click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // The answer to the file dialog must be queued before the click, because the dialog is asked for
  // while the click is being handled.
  void Load(const std::string& file) {
    ui.files.push_back(QString::fromStdString(file));
    Click(form.Button1);
  }
  void Load() { Load(path); }
  // Puts the focus into a field and types over its text, as a person would.
  void Type(QLineEdit* field, const QString& text) {
    // The click needs the field's page to be shown. The field keeps the focus afterwards, so its
    // range check has not run yet when Type returns.
    QTest::mouseClick(field, Qt::LeftButton);
    // With everything selected, the first key replaces the old text instead of adding to it. An
    // empty text would send no key and leave the field unchanged.
    field->selectAll();
    QTest::keyClicks(field, text);
  }
  std::string Disk() const { return test::ReadAll(path); }
  // Named after path, so this sees only the backup of the first save, not that of another file a
  // test loads.
  std::string Backup() const { return test::ReadAll(dir.File("MIRUT01.BAK")); }
  std::vector<QFrame*> Pages() const {
    return {form.TabControl1, form.TabControl2, form.TabControl3, form.TabControl4};
  }
  // Tells which pages are not hidden, in the order of buttons 7 to 10. A page entirely covered by
  // another one still counts as visible, so two entries can be true at once.
  std::vector<bool> Visible() const {
    std::vector<bool> v;
    for (QFrame* p : Pages()) v.push_back(p->isVisible());
    return v;
  }
  // Entry i belongs to button i + 1.
  std::vector<bool> Enabled() const {
    std::vector<bool> v;
    for (QPushButton* b : {form.Button1, form.Button2, form.Button3, form.Button4, form.Button5, form.Button6,
                           form.Button7, form.Button8, form.Button9, form.Button10})
      v.push_back(b->isEnabled());
    return v;
  }
};

const std::vector<bool> kOnlyJewel{true, false, false, false};

}  // namespace

// Checks the form before any load, which is why every field in the table still reads "0".
TEST(ItemEditor, IsBuiltAsDesigned) {
  Editor e;
  TForm3& f = e.form;
  EXPECT_EQ(f.windowTitle(), "ミルタリア");
  EXPECT_EQ(f.Width(), 740);
  EXPECT_EQ(f.Height(), 457);
  EXPECT_EQ(f.font().pixelSize(), 12);

  // Bounds are relative to the parent in the same row. The four pages share one rectangle, so
  // whichever is on top covers the others.
  const struct {
    QWidget* control;
    QWidget* parent;
    QRect bounds;
    QString text;
  } designed[] = {
      {f.TabControl1, &f, {16, 8, 537, 393}, {}},
      {f.TabControl2, &f, {16, 8, 537, 393}, {}},
      {f.TabControl3, &f, {16, 8, 537, 393}, {}},
      {f.TabControl4, &f, {16, 8, 537, 393}, {}},
      {f.GroupBox1, f.TabControl1, {16, 16, 505, 361}, "ＪＥＷＥＬ"},
      {f.GroupBox2, f.TabControl2, {16, 16, 505, 361}, "ＩＴＥＭ１"},
      {f.GroupBox3, f.TabControl3, {16, 16, 505, 361}, "ＩＴＥＭ２"},
      {f.GroupBox4, f.TabControl4, {16, 16, 505, 361}, "ＩＴＥＭ３"},
      {f.Edit1, f.GroupBox1, {136, 40, 49, 23}, "0"},
      {f.Edit8, f.GroupBox1, {136, 320, 49, 23}, "0"},
      {f.Edit9, f.GroupBox1, {352, 40, 49, 23}, "0"},
      {f.Edit16, f.GroupBox1, {352, 320, 49, 23}, "0"},
      {f.Edit17, f.GroupBox2, {16, 40, 49, 23}, "0"},
      {f.Edit22, f.GroupBox2, {16, 320, 49, 23}, "0"},
      {f.Edit23, f.GroupBox2, {256, 40, 49, 23}, "0"},
      {f.Edit33, f.GroupBox3, {16, 264, 49, 23}, "0"},
      {f.Edit40, f.GroupBox3, {256, 320, 49, 23}, "0"},
      {f.Edit41, f.GroupBox4, {16, 40, 49, 23}, "0"},
      {f.Edit52, f.GroupBox4, {256, 320, 49, 23}, "0"},
      {f.Button1, &f, {568, 16, 145, 25}, "ファイル読み込み"},
      {f.Button2, &f, {568, 56, 145, 25}, "クリアー"},
      {f.Button3, &f, {568, 96, 145, 25}, "ファイル書き込み"},
      {f.Button4, &f, {568, 136, 145, 25}, "Ｈｅｌｐ"},
      {f.Button5, &f, {568, 176, 145, 25}, "Ａｂｏｕｔ．．．"},
      {f.Button6, &f, {568, 216, 145, 25}, "戻る"},
      {f.Button7, &f, {568, 256, 145, 25}, "ＪＥＷＥＬ"},
      {f.Button8, &f, {568, 296, 145, 25}, "ＩＴＥＭ１"},
      {f.Button9, &f, {568, 336, 145, 25}, "ＩＴＥＭ２"},
      {f.Button10, &f, {568, 376, 145, 25}, "ＩＴＥＭ３"},
  };
  for (const auto& d : designed) {
    // Has to stop the test, since the lines below dereference the control.
    ASSERT_NE(d.control, nullptr);
    const QString name = d.control->objectName();
    EXPECT_EQ(d.control->parentWidget(), d.parent) << name.toStdString();
    EXPECT_EQ(d.control->geometry(), d.bounds) << name.toStdString();
    EXPECT_EQ(d.control->font().pixelSize(), 15) << name.toStdString();
    EXPECT_TRUE(d.control->font().bold()) << name.toStdString();
    // Stays empty for the pages, which are none of the three types below. At most one of the casts
    // succeeds for any control.
    QString text;
    if (auto* box = qobject_cast<QGroupBox*>(d.control)) text = box->title();
    if (auto* edit = qobject_cast<QLineEdit*>(d.control)) text = edit->text();
    if (auto* button = qobject_cast<QPushButton*>(d.control)) text = button->text();
    EXPECT_EQ(text, d.text) << name.toStdString();
  }

  // Labels: where the pages' grids put them, the name of their field in full, not under the field.
  const struct {
    QLabel* label;
    QPoint at;
  } labels[] = {
      {f.Label1, {32, 48}},   {f.Label8, {32, 328}},   {f.Label9, {256, 48}},  {f.Label16, {256, 328}},
      {f.Label17, {16, 24}},  {f.Label22, {16, 304}},  {f.Label23, {256, 24}}, {f.Label36, {256, 80}},
      {f.Label42, {16, 80}},  {f.Label45, {16, 248}},  {f.Label52, {256, 304}},
  };
  for (const auto& l : labels) EXPECT_EQ(l.label->pos(), l.at) << l.label->objectName().toStdString();
  for (int n = 1; n <= 52; ++n) {
    auto* label = f.findChild<QLabel*>(QStringLiteral("Label%1").arg(n));
    ASSERT_NE(label, nullptr) << n;
    QLineEdit* edit = e.Edit(n);
    // Having the same parent also makes the positions compared below share one coordinate system.
    EXPECT_EQ(label->parentWidget(), edit->parentWidget()) << n;
    const QFontMetrics metrics = label->fontMetrics();
    EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << n;
    // The ink of a glyph can reach beyond its advance width, so the drawn extent is checked
    // besides the advance.
    EXPECT_LT(metrics.boundingRect(label->text()).right(), label->width()) << n;
    EXPECT_GE(label->height(), metrics.height()) << n;
    EXPECT_LE(label->geometry().right(), label->parentWidget()->contentsRect().right()) << n;
    // Jewel labels stand to the left of their field, item labels above it.
    if (n <= 16) {
      EXPECT_LT(label->geometry().right(), edit->x()) << n;
    } else {
      // QRect::bottom() is y + height - 1. Label17 starts at 24 and its field at 40, so the label
      // may be up to 18 pixels high, ending at 41.
      EXPECT_LE(label->geometry().bottom(), edit->y() + 1) << n;
    }
  }
}

TEST(ItemEditor, LabelsNameTheJewelsAndItemsInFileOrder) {
  Editor e;
  QStringList shown;
  for (int n = 1; n <= 52; ++n) shown << e.form.findChild<QLabel*>(QStringLiteral("Label%1").arg(n))->text();
  // Entry n - 1 names field n: the 29th, "マーズトーチ", belongs to Edit29 and byte 4848. The lists are
  // compared whole, so a missing, extra or swapped name fails.
  const QStringList names = {
      "アメシスト", "アクアマリン", "オブシディアン", "ジェイド", "エメラルド", "サファイア", "ガーネット", "アゲイト",
      "アンバー", "オニキス", "ラピスラズリ", "オパール", "クリスタル", "トパーズ", "ルビー", "ダイヤモンド",
      "ヘンなカタマリ", "キのツエ", "テツのフライパン", "ショートソード", "カオスワインド", "ジュピタースタッフ",
      "ビックサイズ", "ホーリーケトル", "ワシのハバタキ", "アルメリッククラウン", "フラワーデストロイアー",
      "イン・ザ・ヘッド", "マーズトーチ", "フォーススクエアー", "ポセイドンアドベンチャー", "クライム・ザ・マウンテン",
      "アイのテッツイ", "ヒートローズ", "シシのヒビき", "アルマフロデイトウスのメグミ", "ローズスノー",
      "アルケミックマジック", "パワーキャンディー", "セイなのギャウケツのアメ", "ゲンシツのイズミ",
      "アルケミック・トライアングル", "マーキュリードロップ", "テンにノボるトリ", "ハクチョウがミチビくショウカ",
      "ホウジョウのタイヨウ", "ラブ・アンド・ゲーム", "テンのフンヌ", "ヴィーナスのホウヨウ", "フィロソフィールーム",
      "テンシのウモウ", "ベビーフェイス",
  };
  EXPECT_EQ(shown, names);
}

TEST(ItemEditor, PagesStackWithTheJewelPageOnTopAndFocusFollowsTheNumbers) {
  Editor e;
  TForm3& f = e.form;
  // Qt keeps child widgets in stacking order with the last one on top, so a higher index means
  // nearer to the viewer.
  const QObjectList& children = f.children();
  const auto at = [&](QObject* o) { return children.indexOf(o); };
  EXPECT_LT(at(f.TabControl2), at(f.TabControl3));
  EXPECT_LT(at(f.TabControl3), at(f.TabControl4));
  EXPECT_LT(at(f.TabControl4), at(f.TabControl1));

  // The next control the Tab key can reach, whether shown or not.
  const auto next = [](QWidget* w) {
    // The focus chain also holds labels, frames and group boxes. These are skipped by their focus
    // policy, and hidden fields are kept, so the order can be checked across all pages.
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  for (int n = 1; n < 52; ++n) EXPECT_EQ(next(e.Edit(n)), e.Edit(n + 1)) << n;
  EXPECT_EQ(next(f.Edit52), f.Button1);

  // A Tab from a field goes to the next one of its page.
  e.Load();
  // Edit29 to Edit40 are on this page, and a hidden field could take neither the click nor the
  // focus.
  e.Click(f.Button9);
  QTest::mouseClick(f.Edit29, Qt::LeftButton);
  for (int n = 30; n <= 40; ++n) {
    // Each key goes to whatever has the focus now, so one wrong step also shows in the steps after
    // it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e.Edit(n));
  }
}

TEST(ItemEditor, BeforeAndAfterLoading) {
  Editor e;
  TForm3& f = e.form;
  EXPECT_EQ(e.Visible(), std::vector<bool>(4, false));
  // Before a load, the buttons for clearing, writing and changing pages are off.
  EXPECT_EQ(e.Enabled(), (std::vector<bool>{true, false, false, true, true, true, false, false, false, false}));
  // Disabled buttons look disabled although the window's texts are black.
  EXPECT_EQ(f.Button1->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
  EXPECT_NE(f.Button2->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
  EXPECT_TRUE(f.StatusBar1->isVisible());
  EXPECT_EQ(f.StatusText(), "");

  // A cancelled dialog: no message, and nothing shown or enabled.
  e.ui.files.push_back(std::nullopt);
  e.Click(f.Button1);
  EXPECT_TRUE(e.ui.messages.empty());
  EXPECT_EQ(e.Visible(), std::vector<bool>(4, false));
  EXPECT_FALSE(f.Button2->isEnabled());

  e.Load();
  EXPECT_TRUE(e.ui.messages.empty()) << e.ui.Texts().join("\n").toStdString();
  // The cancelled dialog counts as the first request, so index 1 below is the successful one.
  ASSERT_EQ(e.ui.openRequests.size(), 2u);
  EXPECT_EQ(e.ui.openRequests[1].filter, "セーブデータ（MIRUT*.DAT）|mirut*.dat");
  EXPECT_EQ(e.ui.openRequests[1].fileName, "");
  EXPECT_EQ(f.StatusText(), QString::fromStdString(e.path));
  EXPECT_EQ(e.Visible(), kOnlyJewel);
  // Button7 is the one left disabled, because its page is already shown.
  EXPECT_EQ(e.Enabled(), (std::vector<bool>{true, true, true, true, true, true, false, true, true, true}));
  EXPECT_EQ(f.Edit1->text(), "1");
  EXPECT_EQ(f.Edit52->text(), "75");
}

TEST(ItemEditor, EveryFieldShowsAndStoresItsOwnByte) {
  Editor e;
  e.Load();
  for (int n = 1; n <= 52; ++n) {
    // Plain char may be signed, so the cast keeps a byte above 127 from being compared as a
    // negative number.
    EXPECT_EQ(e.Edit(n)->text().toInt(), static_cast<unsigned char>(e.original[OffsetOf(n)])) << n;
  }
  std::string expected = e.original;
  for (int n = 1; n <= 52; ++n) {
    // Gives 98 down to 47, all different and in range, so two swapped fields would show in the
    // file. setText does not move the focus, so fields on hidden pages can be set too.
    e.Edit(n)->setText(QString::number(99 - n));
    expected[OffsetOf(n)] = static_cast<char>(99 - n);
  }
  e.Click(e.form.Button3);
  // Comparing the whole list also proves that no other message came up.
  EXPECT_EQ(e.ui.Texts(), QStringList{"データを書き換えました。"});
  EXPECT_EQ(e.Disk(), expected);
  EXPECT_EQ(e.Backup(), e.original);
}

TEST(ItemEditor, ChangingOneCountWritesOnlyItsByte) {
  const struct {
    int edit;
    int value;
    int offset;
  } cases[] = {
      {52, 5, 4940},  // "ベビーフェイス"
      {33, 7, 4864},  // "アイのテッツイ"
      {1, 99, 4400},
      {16, 0, 4460},
  };
  for (const auto& c : cases) {
    // A new window and file for each case, so no change carries over into the next.
    Editor e;
    e.Load();
    QLineEdit* field = e.Edit(c.edit);
    // Item pages hold 12 fields each. Edit 33 gives 1 + 16 / 12 = 2, hence Button9, and edit 52
    // gives 1 + 35 / 12 = 3, hence Button10.
    const int page = c.edit <= 16 ? 0 : 1 + (c.edit - 17) / 12;
    // For page 0 the click has no effect, as Button7 is disabled right after a load and its page
    // is already up.
    e.Click(std::vector<QPushButton*>{e.form.Button7, e.form.Button8, e.form.Button9, e.form.Button10}[page]);
    ASSERT_TRUE(field->isVisible()) << c.edit;
    e.Type(field, QString::number(c.value));
    e.Click(e.form.Button3);
    std::string expected = e.original;
    // The offset comes from the table as a literal, not from OffsetOf, so an error in that formula
    // cannot hide here.
    expected[c.offset] = static_cast<char>(c.value);
    EXPECT_EQ(e.Disk(), expected) << c.edit;
    EXPECT_EQ(e.Backup(), e.original) << c.edit;
    EXPECT_EQ(e.ui.Texts(), QStringList{"データを書き換えました。"}) << c.edit;
  }
}

TEST(ItemEditor, ACountAboveTheRangeStaysUnlessItsFieldIsLeft) {
  std::string bytes = Save();
  bytes[4848] = static_cast<char>(150);  // "マーズトーチ", Edit29 on ＩＴＥＭ２
  bytes[4896] = static_cast<char>(150);  // "ゲンシツのイズミ", Edit41, first field of ＩＴＥＭ３

  {  // Never entered: written back as it was, even after its page was shown and left.
    Editor e(bytes);
    e.Load();
    EXPECT_EQ(e.form.Edit29->text(), "150");
    // Edit29 and Edit41 are the first fields of their pages. If changing pages let the focus slip
    // into one and out again, the range check would replace its 150.
    e.Click(e.form.Button9);
    e.Click(e.form.Button10);
    e.Click(e.form.Button7);
    e.Click(e.form.Button3);
    EXPECT_EQ(e.ui.Texts(), QStringList{"データを書き換えました。"});
    EXPECT_EQ(e.Disk(), bytes);
  }

  // Left by Tab, by a click on another field and by a click on a button: the message, then "0".
  const std::function<void(Editor&)> leave[] = {
      [](Editor& e) { QTest::keyClick(e.form.Edit29, Qt::Key_Tab); },
      [](Editor& e) { QTest::mouseClick(e.form.Edit35, Qt::LeftButton); },
      [](Editor& e) { e.Click(e.form.Button3); },
  };
  for (const auto& how : leave) {
    Editor e(bytes);
    e.Load();
    e.Click(e.form.Button9);
    QTest::mouseClick(e.form.Edit29, Qt::LeftButton);
    // Without the focus in Edit29 nothing would be left, and the Tab key would prove nothing.
    ASSERT_TRUE(e.form.Edit29->hasFocus());
    how(e);
    // Stops here if no message came, since the next lines read the first one.
    ASSERT_FALSE(e.ui.messages.empty());
    EXPECT_EQ(e.ui.messages[0].text, "値が無効です。有効値は（0～99）です。");
    EXPECT_EQ(e.ui.messages[0].caption, "入力確認");
    EXPECT_EQ(e.ui.messages[0].icon, forms::MsgIcon::Information);
    EXPECT_EQ(e.form.Edit29->text(), "0");
    e.Click(e.form.Button3);
    // Starts from bytes, so the 150 at 4896 is still expected: its field was never entered, and
    // only Edit29 becomes 0.
    std::string expected = bytes;
    expected[4848] = 0;
    EXPECT_EQ(e.Disk(), expected);
  }
}

TEST(ItemEditor, AFieldThatIsNotAnIntegerStopsTheWriteThere) {
  Editor e;
  e.Load();
  e.Click(e.form.Button8);
  e.Type(e.form.Edit20, "abc");
  // Leaving the field reports the text but, unlike a number out of range, does not replace it.
  QTest::mouseClick(e.form.Edit21, Qt::LeftButton);
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].text, "'abc' は整数ではありません.");
  EXPECT_EQ(e.ui.messages[0].icon, forms::MsgIcon::Stop);
  EXPECT_EQ(e.form.Edit20->text(), "abc");

  e.form.Edit1->setText("77");   // before the bad field: stored
  e.form.Edit52->setText("66");  // after it: not reached
  // Edit21 has the focus now, so the second message comes from the write reaching Edit20, not from
  // leaving that field.
  e.Click(e.form.Button3);
  ASSERT_EQ(e.ui.messages.size(), 2u);
  EXPECT_EQ(e.ui.messages[1].text, "'abc' は整数ではありません.");
  EXPECT_EQ(e.Disk(), e.original);
  // The backup is there even though the write was broken off.
  EXPECT_EQ(e.Backup(), e.original);
  // The write stores fields into the image in the order of their numbers. It stopped at Edit20, so
  // the image holds the new Edit1 but still the old Edit52, while the file has neither.
  const std::string image = test::ImageBytes(e.form.QevFileDump1);
  EXPECT_EQ(static_cast<unsigned char>(image[4400]), 77);
  EXPECT_EQ(image[4940], e.original[4940]);
}

TEST(ItemEditor, PageButtonsShowOnePageAndSwitchingKeepsWhatWasTyped) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  const struct {
    QPushButton* button;
    std::vector<bool> visible;
  } steps[] = {
      {f.Button9, {false, false, true, false}},
      {f.Button7, {true, false, false, false}},
      {f.Button10, {false, false, false, true}},
      {f.Button8, {false, true, false, false}},
  };
  // Button7 is disabled after the load and can be clicked only once another page has been chosen,
  // so the order of the steps matters.
  for (const auto& s : steps) {
    e.Click(s.button);
    EXPECT_EQ(e.Visible(), s.visible) << s.button->objectName().toStdString();
    for (QPushButton* b : {f.Button7, f.Button8, f.Button9, f.Button10})
      EXPECT_EQ(b->isEnabled(), b != s.button) << b->objectName().toStdString();
  }

  e.Click(f.Button9);
  e.Type(f.Edit33, "12");
  e.Click(f.Button7);
  e.Click(f.Button9);
  // The image still holds 23 + 33 = 56 for this field, so a page change that reread the image
  // would show here.
  EXPECT_EQ(f.Edit33->text(), "12");
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(ItemEditor, LoadingAgainWhileAnItemPageIsShownPutsTheJewelPageOnTop) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  e.Click(f.Button9);
  std::string other = Save();
  // The first save has 1 here, so Edit1 tells which of the two files is shown.
  other[4400] = 42;
  const std::string second = e.dir.File("MIRUT02.DAT");
  test::WriteAll(second, other);
  e.Load(second);

  // The second load shows the jewel page without hiding the item page, which stays visible
  // underneath.
  EXPECT_EQ(e.Visible(), (std::vector<bool>{true, false, true, false}));
  // childAt gives the topmost visible child at that point, possibly one nested in the page, hence
  // the ancestor check below.
  QWidget* top = f.childAt(f.TabControl1->geometry().center());
  EXPECT_TRUE(top == f.TabControl1 || f.TabControl1->isAncestorOf(top));
  // Covered, not shining through: the window looks the same without the page underneath.
  const QImage covering = f.grab(f.TabControl1->geometry()).toImage();
  f.TabControl3->hide();
  EXPECT_EQ(f.grab(f.TabControl1->geometry()).toImage(), covering);
  f.TabControl3->show();
  // Unlike after a first load, Button7 is enabled too, and Button9 can bring the covered page back
  // up.
  for (QPushButton* b : {f.Button7, f.Button8, f.Button9, f.Button10}) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(f.Edit1->text(), "42");
  EXPECT_EQ(f.StatusText(), QString::fromStdString(second));
}

// A page left visible under the jewel page by a second load is out of reach of the mouse, and
// so of the Tab key too, until its own button puts it on top again.
TEST(ItemEditor, TabWalksOnlyTheFieldsOfThePageOnTop) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  e.Click(f.Button9);
  e.Load();
  ASSERT_EQ(e.Visible(), (std::vector<bool>{true, false, true, false}));
  // Returns the starting field, each field reached and the first widget that is not a field. The
  // limit of 60 ends the loop if the focus never gets out of the fields.
  const auto walk = [&](QLineEdit* from, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(from, Qt::LeftButton);
    std::vector<QWidget*> order{QApplication::focusWidget()};
    do {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
      order.push_back(QApplication::focusWidget());
    } while (qobject_cast<QLineEdit*>(order.back()) && order.size() < 60);
    return order;
  };
  std::vector<QWidget*> jewels;
  for (int n = 1; n <= 16; ++n) jewels.push_back(e.Edit(n));
  jewels.push_back(f.Button1);
  EXPECT_EQ(walk(f.Edit1, Qt::NoModifier), jewels);
  std::vector<QWidget*> back{f.Edit16};
  for (int n = 15; n >= 1; --n) back.push_back(e.Edit(n));
  const std::vector<QWidget*> walkedBack = walk(f.Edit16, Qt::ShiftModifier);
  // The last widget is where the focus went after leaving Edit1 backwards. It is dropped, so the
  // test does not fix which one that is.
  EXPECT_EQ(std::vector<QWidget*>(walkedBack.begin(), walkedBack.end() - 1), back);

  // Brings the covered page to the top, after which its twelve fields are the ones Tab walks,
  // ending at Button1 again.
  e.Click(f.Button9);
  std::vector<QWidget*> items2;
  for (int n = 29; n <= 40; ++n) items2.push_back(e.Edit(n));
  items2.push_back(f.Button1);
  EXPECT_EQ(walk(f.Edit29, Qt::NoModifier), items2);
  EXPECT_TRUE(e.ui.messages.empty());
}

// Screen readers and test tools find each field by the name of its label.
TEST(ItemEditor, EveryFieldIsNamedAfterItsLabel) {
  Editor e;
  for (int n = 1; n <= 52; ++n) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(e.Edit(n));
    ASSERT_NE(field, nullptr) << n;
    EXPECT_EQ(field->text(QAccessible::Name), e.form.findChild<QLabel*>(QStringLiteral("Label%1").arg(n))->text()) << n;
  }
}

TEST(ItemEditor, ClearReloadsEveryFieldFromTheImage) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  e.Type(f.Edit2, "50");
  e.Click(f.Button3);  // 50 goes into the image and the file
  e.Click(f.Button8);
  // Typed over and then back to the image's value: nothing may bring back the typing.
  e.Type(f.Edit20, "9");
  // 43 is what the image holds for this field, 23 + 20.
  e.Type(f.Edit20, "43");
  e.Type(f.Edit17, "1");
  e.Click(f.Button9);
  e.Type(f.Edit40, "0");
  // Edit40 still has the focus and is left by this click. Its 0 is in range, so no message gets in
  // the way.
  e.Click(f.Button2);
  for (int n = 1; n <= 52; ++n) {
    // Edit2 is the exception because the write above put 50 into the image, which original does
    // not reflect.
    const int expected = n == 2 ? 50 : static_cast<unsigned char>(e.original[OffsetOf(n)]);
    EXPECT_EQ(e.Edit(n)->text(), QString::number(expected)) << n;
  }
  // Clearing reloads the fields but leaves the chosen page up.
  EXPECT_EQ(e.Visible(), (std::vector<bool>{false, false, true, false}));
}

TEST(ItemEditor, HelpAboutAndBack) {
  Editor e;
  TForm3& f = e.form;
  const std::string help = e.dir.File("mirut_e.HLP");
  test::WriteAll(help, "<html></html>");
  // Application is shared by the whole process, so its help file has to be put back for other
  // tests.
  const QString saved = forms::Application->HelpFile;
  EXPECT_TRUE(saved.endsWith(".HLP"));
  forms::Application->HelpFile = QString::fromStdString(help);
  e.Click(f.Button4);
  // Restored before the first ASSERT, which could otherwise end the test with the temporary path
  // still set.
  forms::Application->HelpFile = saved;
  ASSERT_EQ(e.ui.helps.size(), 1u);
  EXPECT_EQ(e.ui.helps[0].context, 1);

  bool about = false;
  // Must be set up before the click: a modal window holds up the click until it is closed, and
  // this callback is what closes it.
  test::WhenModal([&](QWidget* w) {
    about = w->parentWidget() == &f;
    static_cast<forms::TForm*>(w)->Close();
  });
  e.Click(f.Button5);
  EXPECT_TRUE(about);

  // This hides the window but does not destroy it, as the form is a member of e, so its width can
  // still be read below.
  e.Click(f.Button6);
  EXPECT_FALSE(f.isVisible());
  // Closing saved the window's placement under its own key.
  platform::Registry store;
  ASSERT_TRUE(store.OpenKey("SOFTWARE\\QEV\\MIRUT_E\\UNIT3", false));
  EXPECT_EQ(store.ReadInteger("Width"), f.Width());
}
