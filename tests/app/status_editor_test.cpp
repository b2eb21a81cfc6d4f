// The status editor through its controls, the dialog seam and real files on disk.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <filesystem>
#include <string>

#include "about/Aboutman.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "forms/tab_control.h"
#include "support/fake_ui.h"
#include "support/image.h"
#include "support/temp_dir.h"

using namespace mirut;
using editors::TForm2;
using forms::MsgIcon;

namespace {

constexpr std::size_t kSaveSize = 9642;
const QString kWritten = QStringLiteral("データを書き換えました。");

// Offsets as the save file has them, stated here once more so that a slip in the window's
// binding shows up as a wrong byte.
constexpr int kBlock[] = {8400, 8800, 9200, 9600};

void Put(std::string& b, int at, int width, std::uint32_t v) {
  for (int i = 0; i < width; ++i) b[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
}
void PutU32(std::string& b, int at, std::uint32_t v) { Put(b, at, 4, v); }

std::uint32_t Get(const std::string& b, int at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[static_cast<std::size_t>(at + i)]);
  return v;
}
unsigned U16(const std::string& b, int at) { return Get(b, at, 2); }

// A save of pattern bytes whose shown fields hold values within their ranges, so that leaving
// a field untouched raises no message, and whose four appearance flags are 0 or 1.
std::string SaveBytes() {
  std::string bytes = test::PatternBytes(kSaveSize);
  for (int c = 0; c < 4; ++c) {
    bytes[static_cast<std::size_t>(kBlock[c])] = static_cast<char>(c % 2);
    for (int rel : {4, 8, 12, 16, 20, 24, 36, 40}) Put(bytes, kBlock[c] + rel, 2, U16(bytes, kBlock[c] + rel) % 1000);
    Put(bytes, kBlock[c] + 32, 4, Get(bytes, kBlock[c] + 32, 4) % 100000);
  }
  const struct {
    int at, width;
    std::uint32_t max;
  } purse[] = {{4004, 1, 12}, {4008, 1, 31}, {4016, 1, 10}, {4020, 1, 10}, {4040, 4, 99999999}};
  for (const auto& p : purse) Put(bytes, p.at, p.width, Get(bytes, p.at, p.width) % (p.max + 1));
  return bytes;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct Editor {
  test::IsolatedHome home;
  test::TempDir dir;
  test::FakeUi ui;
  TForm2 form{nullptr};
  std::string save = dir.File("MIRUT01.DAT");
  std::string original = SaveBytes();

  Editor() {
    test::WriteAll(save, original);
    editors::Form2 = &form;
    form.Show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  ~Editor() { editors::Form2 = nullptr; }

  void Load(const std::string& path) {
    ui.files.push_back(Q(path));
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  }
  void Load() { Load(save); }
  void Write() { QTest::mouseClick(form.Button3, Qt::LeftButton); }
  void ClickTab(int tab) {
    QTabBar* bar = form.TabControl1->Tabs();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
  }
  // Clicks into the field and replaces its text, as a user would.
  void Type(QLineEdit* field, const QString& text) {
    QTest::mouseClick(field, Qt::LeftButton);
    field->selectAll();
    if (text.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; })) {
      QTest::keyClicks(field, text);
    } else {
      field->insert(text);  // the test keyboard knows ASCII only
    }
  }
  void Leave(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Tab); }
  std::string OnDisk() const { return test::ReadAll(save); }
  std::string Backup() const { return test::ReadAll(dir.File("MIRUT01.BAK")); }
};

}  // namespace

TEST(StatusEditor, EveryControlStandsWhereItWasDesigned) {
  Editor e;
  TForm2& f = e.form;
  EXPECT_EQ(f.windowTitle(), "ミルタリア");
  EXPECT_EQ(f.Width(), 458);
  EXPECT_EQ(f.Height(), 465);
  EXPECT_EQ(f.font().pixelSize(), 12);
  EXPECT_FALSE(f.font().bold());

  const QColor black(0, 0, 0), red(255, 0, 0), blue(0, 0, 255);
  const QSize autoSize;  // sized by its text
  const struct Row {
    QWidget* control;
    QWidget* parent;
    QRect bounds;  // an invalid size: the label's own size
    const char* text;
    int fontHeight;
    QColor colour;
  } rows[] = {
      {f.TabControl1, &f, {16, 8, 257, 401}, "", 15, black},
      {f.Label15, f.TabControl1, {16, 48, 73, 15}, "登場フラグ", 15, black},
      {f.ComboBox1, f.TabControl1, {120, 40, 97, 23}, "", 15, black},
      {f.Label1, f.TabControl1, {24, 88, 33, 15}, "体力", 15, black},
      {f.Edit1, f.TabControl1, {80, 80, 57, 23}, "0", 15, black},
      {f.Label14, f.TabControl1, {144, 80, 21, 19}, "／", 19, black},
      {f.Edit2, f.TabControl1, {176, 80, 57, 23}, "0", 15, black},
      {f.Label2, f.TabControl1, {QPoint(24, 128), autoSize}, "信頼", 15, black},
      {f.Edit3, f.TabControl1, {80, 120, 57, 23}, "0", 15, black},
      {f.Label3, f.TabControl1, {QPoint(24, 168), autoSize}, "機敏", 15, black},
      {f.Edit4, f.TabControl1, {80, 160, 57, 23}, "0", 15, black},
      {f.Label4, f.TabControl1, {QPoint(24, 208), autoSize}, "効力", 15, black},
      {f.Edit5, f.TabControl1, {80, 200, 57, 23}, "0", 15, black},
      {f.Label5, f.TabControl1, {QPoint(24, 248), autoSize}, "経験値", 15, black},
      {f.Edit6, f.TabControl1, {80, 240, 57, 23}, "0", 15, black},
      {f.Label6, f.TabControl1, {QPoint(24, 288), autoSize}, "知恵", 15, black},
      {f.Edit7, f.TabControl1, {80, 280, 57, 23}, "0", 15, black},
      {f.Label7, f.TabControl1, {QPoint(24, 328), autoSize}, "神聖", 15, black},
      {f.Edit8, f.TabControl1, {80, 320, 57, 23}, "0", 15, black},
      {f.Label8, f.TabControl1, {QPoint(24, 368), autoSize}, "勝利", 15, black},
      {f.Edit9, f.TabControl1, {80, 360, 57, 23}, "0", 15, black},
      {f.Button1, &f, {288, 16, 145, 25}, "ファイル読み込み", 15, black},
      {f.Button2, &f, {288, 56, 145, 25}, "クリアー", 15, black},
      {f.Button3, &f, {288, 96, 145, 25}, "ファイル書き込み", 15, black},
      {f.Button4, &f, {288, 136, 145, 25}, "Ｈｅｌｐ", 15, black},
      {f.Button5, &f, {288, 176, 145, 25}, "Ａｂｏｕｔ．．．", 15, black},
      {f.Button6, &f, {288, 216, 145, 25}, "戻る", 15, black},
      {f.Panel1, &f, {288, 256, 145, 153}, "", 15, black},
      {f.Label16, f.Panel1, {8, 8, 33, 15}, "日付", 15, black},
      {f.Edit10, f.Panel1, {8, 24, 33, 23}, "0", 15, black},
      {f.Label9, f.Panel1, {48, 24, 23, 21}, "月", 21, black},
      {f.Edit11, f.Panel1, {80, 24, 33, 23}, "0", 15, black},
      {f.Label10, f.Panel1, {120, 24, 23, 21}, "日", 21, black},
      {f.Label11, f.Panel1, {8, 56, 65, 15}, "行動回数", 15, black},
      {f.Edit12, f.Panel1, {8, 72, 33, 23}, "0", 15, black},
      {f.Label12, f.Panel1, {QPoint(48, 72), autoSize}, "／", 21, black},
      {f.Edit13, f.Panel1, {80, 72, 33, 23}, "0", 15, black},
      {f.Label13, f.Panel1, {8, 104, 65, 15}, "ＭＯＮＥＹ", 15, black},
      {f.Edit14, f.Panel1, {8, 120, 105, 23}, "0", 15, black},
      {f.Label17, f.Panel1, {120, 120, 18, 21}, "Ｇ", 21, black},
      {f.Panel2, &f, {288, 256, 145, 153}, "", 13, black},
      {f.Label18, f.Panel2, {QPoint(40, 24), autoSize}, "「主人公」", 13, red},
      {f.Label19, f.Panel2, {QPoint(16, 48), autoSize}, "を選択するとここに", 13, black},
      {f.Label20, f.Panel2, {QPoint(8, 72), autoSize}, "日付・行動回数・お金", 13, blue},
      {f.Label21, f.Panel2, {QPoint(24, 96), autoSize}, "エディット画面が", 13, black},
      {f.Label22, f.Panel2, {QPoint(24, 120), autoSize}, "表示されます。", 13, black},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.control->objectName().toStdString());
    EXPECT_EQ(r.control->parentWidget(), r.parent);
    EXPECT_EQ(r.control->pos(), r.bounds.topLeft());
    if (r.bounds.isValid()) {
      // A label is as designed, or as wide as its text where the face is wider than designed.
      QSize designed = r.bounds.size();
      if (auto* l = qobject_cast<QLabel*>(r.control))
        designed.setWidth(std::max(designed.width(), l->sizeHint().width()));
      EXPECT_EQ(r.control->size(), designed);
    }
    QString text;
    if (auto* l = qobject_cast<QLabel*>(r.control)) text = l->text();
    if (auto* l = qobject_cast<QLineEdit*>(r.control)) text = l->text();
    if (auto* b = qobject_cast<QPushButton*>(r.control)) text = b->text();
    EXPECT_EQ(text, QString::fromUtf8(r.text));
    EXPECT_EQ(r.control->font().family(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(r.control->font().pixelSize(), r.fontHeight);
    EXPECT_TRUE(r.control->font().bold());
    EXPECT_EQ(r.control->palette().color(QPalette::Active, QPalette::WindowText), r.colour);
    if (auto* l = qobject_cast<QLabel*>(r.control)) {
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << "text clipped";
    }
  }

  QTabBar* tabs = f.TabControl1->Tabs();
  ASSERT_EQ(tabs->count(), 4);
  const char* names[] = {"マリエ", "ナネット", "ソフィア", "主人公"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(names[i]));
    EXPECT_LE(tabs->tabRect(i).right() + tabs->x(), f.TabControl1->width()) << "tab outside the control";
  }
  EXPECT_EQ(tabs->font().pixelSize(), 15);
  EXPECT_LT(tabs->geometry().bottom(), f.ComboBox1->y()) << "the strip covers the controls";
  EXPECT_EQ(f.TabControl1->TabIndex(), 0);

  EXPECT_TRUE(f.ComboBox1->isEditable());
  ASSERT_EQ(f.ComboBox1->count(), 2);
  EXPECT_EQ(f.ComboBox1->itemText(0), "未登場");
  EXPECT_EQ(f.ComboBox1->itemText(1), "登   場");

  QLabel* panel = nullptr;
  for (QLabel* l : f.StatusBar1->findChildren<QLabel*>())
    if (l->width() == 500) panel = l;
  ASSERT_NE(panel, nullptr) << "no status panel 500 wide";
  EXPECT_EQ(f.StatusBar1->font().pixelSize(), 12);
  EXPECT_FALSE(f.StatusBar1->font().bold());
  EXPECT_EQ(f.StatusBar1->geometry().bottom(), f.height() - 1);

  EXPECT_EQ(f.OpenDialog1.Filter, "セーブデータ（MIRUT*.DAT）|mirut*.dat");
  EXPECT_EQ(f.QevFileDump1.GetSize(), 0u);
}

// Screen readers and test tools find each field by the name of its label; the second field of
// a pair, with only a slash before it, by the first one's label and the slash.
TEST(StatusEditor, EveryFieldIsNamedAfterItsLabel) {
  Editor e;
  TForm2& f = e.form;
  const struct {
    QWidget* field;
    const char* name;
  } fields[] = {
      {f.ComboBox1, "登場フラグ"}, {f.Edit1, "体力"},   {f.Edit2, "体力／"},      {f.Edit3, "信頼"},
      {f.Edit4, "機敏"},           {f.Edit5, "効力"},   {f.Edit6, "経験値"},      {f.Edit7, "知恵"},
      {f.Edit8, "神聖"},           {f.Edit9, "勝利"},   {f.Edit10, "月"},         {f.Edit11, "日"},
      {f.Edit12, "行動回数"},      {f.Edit13, "行動回数／"}, {f.Edit14, "ＭＯＮＥＹ"},
  };
  for (const auto& x : fields) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(x.field);
    ASSERT_NE(a, nullptr) << x.name;
    QString name = a->text(QAccessible::Name);
    if (x.field == f.ComboBox1) {
      // Qt names a combo box after its text on Linux and tells its label by the label relation.
      const auto labels = a->relations(QAccessible::Label);
      ASSERT_EQ(labels.size(), 1);
      name = labels[0].first->text(QAccessible::Name);
    }
    EXPECT_EQ(name, QString::fromUtf8(x.name)) << x.field->objectName().toStdString();
  }
}

TEST(StatusEditor, TabKeyFollowsTheDesignedOrder) {
  Editor e;
  e.Load();
  e.ClickTab(3);  // the calendar and purse are shown only here
  TForm2& f = e.form;
  QWidget* const order[] = {f.TabControl1->Tabs(), f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Edit6,
                            f.Edit7, f.Edit8, f.Edit9, f.ComboBox1, f.Button1, f.Button2, f.Button3,
                            f.Button4, f.Button5, f.Button6, f.Edit10, f.Edit11, f.Edit12, f.Edit13,
                            f.Edit14, f.TabControl1->Tabs()};
  order[0]->setFocus(Qt::OtherFocusReason);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), order[i]) << "after " << order[i - 1]->objectName().toStdString();
  }
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(StatusEditor, BeforeTheFirstLoadOnlyTheButtonsShowAndAfterItEverything) {
  Editor e;
  TForm2& f = e.form;
  EXPECT_FALSE(f.TabControl1->isVisible());
  EXPECT_FALSE(f.Panel1->isVisible());
  EXPECT_FALSE(f.Panel2->isVisible());
  EXPECT_FALSE(f.Button2->isEnabled());
  EXPECT_FALSE(f.Button3->isEnabled());
  for (QPushButton* b : {f.Button1, f.Button4, f.Button5, f.Button6}) EXPECT_TRUE(b->isEnabled());
  EXPECT_NE(f.Button2->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black))
      << "a disabled button must look disabled";
  EXPECT_EQ(f.StatusText(), "");

  // Given with '/' as a dialog may give it, the name is shown and used in the platform's own
  // form: "C:\saves\MIRUT01.DAT" on Windows.
  e.Load(QString(Q(e.save)).replace(u'\\', u'/').toStdString());
  ASSERT_EQ(e.ui.openRequests.size(), 1u);
  EXPECT_EQ(e.ui.openRequests[0].filter, "セーブデータ（MIRUT*.DAT）|mirut*.dat");
  EXPECT_EQ(e.ui.openRequests[0].fileName, "");
  EXPECT_TRUE(e.ui.messages.empty());
  EXPECT_TRUE(f.TabControl1->isVisible());
  EXPECT_TRUE(f.Panel2->isVisible());
  EXPECT_FALSE(f.Panel1->isVisible());
  EXPECT_TRUE(f.Button2->isEnabled());
  EXPECT_TRUE(f.Button3->isEnabled());
  EXPECT_EQ(f.StatusText(), Q(e.save));
  EXPECT_EQ(f.QevFileDump1.FileName, e.save);
  EXPECT_EQ(f.Edit1->text(), QString::number(U16(e.original, kBlock[0] + 4)));
  EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(f.ComboBox1->currentText(), "未登場");
}

TEST(StatusEditor, WritingWithoutEditsGivesTheSameFileAndABackupOfIt) {
  Editor e;
  e.Load();
  e.ClickTab(1);
  e.ClickTab(3);
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{kWritten});
  EXPECT_EQ(e.ui.messages[0].caption, "Mirut_e");
  EXPECT_EQ(e.ui.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(e.OnDisk(), e.original);
  EXPECT_EQ(e.Backup(), e.original);
}

// The whole road: edit one character's value and the money on the protagonist's tab, write;
// exactly those bytes change.
TEST(StatusEditor, EditsChangeExactlyTheirBytes) {
  Editor e;
  e.Load();
  e.Type(e.form.Edit1, "777");
  e.ClickTab(3);
  EXPECT_TRUE(e.form.Panel1->isVisible());
  e.Type(e.form.Edit14, "12345678");
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{kWritten});

  std::string expected = e.original;
  expected[8404] = static_cast<char>(777 & 0xFF);
  expected[8405] = static_cast<char>(777 >> 8);
  PutU32(expected, 4040, 12345678);
  const std::string written = e.OnDisk();
  ASSERT_EQ(written.size(), expected.size());
  for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "byte " << i;
  EXPECT_EQ(e.Backup(), e.original);
}

// Each control lands on its own field: a distinct value per control, written back, read from the
// file at the offsets the save format states.
TEST(StatusEditor, EveryControlIsBoundToItsField) {
  Editor e;
  e.Load();
  e.ClickTab(2);
  TForm2& f = e.form;
  const struct {
    QLineEdit* edit;
    int offset;
    int width;
    unsigned value;
  } fields[] = {
      {f.Edit1, 9200 + 4, 2, 101},  {f.Edit2, 9200 + 8, 2, 102},  {f.Edit3, 9200 + 24, 2, 103},
      {f.Edit4, 9200 + 40, 2, 104}, {f.Edit5, 9200 + 36, 2, 105}, {f.Edit6, 9200 + 32, 4, 99999},
      {f.Edit7, 9200 + 12, 2, 107}, {f.Edit8, 9200 + 16, 2, 108}, {f.Edit9, 9200 + 20, 2, 109},
      {f.Edit10, 4004, 1, 11},      {f.Edit11, 4008, 1, 30},      {f.Edit12, 4016, 1, 7},
      {f.Edit13, 4020, 1, 9},       {f.Edit14, 4040, 4, 87654321},
  };
  for (const auto& x : fields) x.edit->setText(QString::number(x.value));
  f.ComboBox1->setCurrentIndex(1);
  e.Write();
  std::string expected = e.original;
  for (const auto& x : fields)
    for (int i = 0; i < x.width; ++i) expected[static_cast<std::size_t>(x.offset + i)] = static_cast<char>(x.value >> (8 * i));
  expected[9200] = 1;
  EXPECT_EQ(e.OnDisk(), expected);
}

TEST(StatusEditor, TabChangeKeepsEditsInTheImageAndClearReloadsFromIt) {
  Editor e;
  e.Load();
  const QString fromFile = e.form.Edit1->text();
  e.Type(e.form.Edit1, "321");
  e.ClickTab(1);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 1);
  EXPECT_EQ(e.form.Edit1->text(), QString::number(U16(e.original, kBlock[1] + 4)));
  e.ClickTab(0);
  EXPECT_EQ(e.form.Edit1->text(), "321");

  e.Type(e.form.Edit1, "5");
  QTest::mouseClick(e.form.Button2, Qt::LeftButton);
  EXPECT_EQ(e.form.Edit1->text(), "321") << "クリアー reloads what the image holds";
  EXPECT_NE(fromFile, "321");
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(StatusEditor, OnlyTheProtagonistsTabShowsTheCalendarAndPurse) {
  Editor e;
  e.Load();
  for (int tab : {3, 1, 2, 3, 0}) {
    e.ClickTab(tab);
    EXPECT_EQ(e.form.TabControl1->TabIndex(), tab);
    EXPECT_EQ(e.form.Panel1->isVisible(), tab == 3) << tab;
    EXPECT_EQ(e.form.Panel2->isVisible(), tab != 3) << tab;
    EXPECT_EQ(e.form.ComboBox1->currentIndex(), tab % 2) << tab;
  }
}

// The wheel would change the tab without the focus leaving the field, so nothing would check it.
TEST(StatusEditor, TheWheelDoesNotChangeTheTab) {
  Editor e;
  e.Load();
  QTabBar* bar = e.form.TabControl1->Tabs();
  const QPoint at = bar->tabRect(0).center();
  QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar, &wheel);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 0);
}

TEST(StatusEditor, LeavingAFieldChecksItsRange) {
  Editor e;
  e.Load();
  e.ClickTab(3);
  TForm2& f = e.form;
  const struct {
    QLineEdit* field;
    int max;
  } cases[] = {
      {f.Edit1, 999},  {f.Edit2, 999},  {f.Edit3, 999},  {f.Edit4, 999},       {f.Edit5, 999},
      {f.Edit6, 99999}, {f.Edit7, 999}, {f.Edit8, 999},  {f.Edit9, 999},       {f.Edit10, 12},
      {f.Edit11, 31},  {f.Edit12, 10},  {f.Edit13, 10},  {f.Edit14, 99999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->objectName().toStdString());
    e.ui.messages.clear();
    e.Type(c.field, QString::number(c.max));
    e.Leave(c.field);
    EXPECT_TRUE(e.ui.messages.empty());
    EXPECT_EQ(c.field->text(), QString::number(c.max));

    for (const QString& bad : {QString::number(c.max + 1), QStringLiteral("-1")}) {
      e.ui.messages.clear();
      e.Type(c.field, bad);
      e.Leave(c.field);
      ASSERT_EQ(e.ui.messages.size(), 1u) << bad.toStdString();
      EXPECT_EQ(e.ui.messages[0].text, QStringLiteral("値が無効です。有効値は（0～%1）です。").arg(c.max));
      EXPECT_EQ(e.ui.messages[0].caption, "入力確認");
      EXPECT_EQ(e.ui.messages[0].icon, MsgIcon::Information);
      EXPECT_EQ(c.field->text(), "0");
    }
  }
}

TEST(StatusEditor, AClickOnAnotherControlChecksTheFieldBeforeTheClickActs) {
  Editor e;
  e.Load();
  // Another field.
  e.Type(e.form.Edit1, "1000");
  QTest::mouseClick(e.form.Edit2, Qt::LeftButton);
  EXPECT_EQ(e.ui.Texts(), QStringList{"値が無効です。有効値は（0～999）です。"});
  EXPECT_EQ(e.form.Edit1->text(), "0");

  // A tab: the corrected value is what the tab change stores.
  e.ui.messages.clear();
  e.Type(e.form.Edit1, "1000");
  e.ClickTab(1);
  EXPECT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 1);
  e.Write();
  EXPECT_EQ(U16(e.OnDisk(), kBlock[0] + 4), 0u);

  // A button: the check comes first, then the button does its work.
  e.ui.messages.clear();
  e.Type(e.form.Edit2, "1000");
  QTest::mouseClick(e.form.Button2, Qt::LeftButton);
  EXPECT_EQ(e.ui.Texts(), QStringList{"値が無効です。有効値は（0～999）です。"});
  EXPECT_EQ(e.form.Edit2->text(), QString::number(U16(e.original, kBlock[1] + 8))) << "クリアー ran after the check";
}

namespace {

// Shows each message as a real modal window, on which the user lets the mouse button go and
// presses OK.
struct ModalUi : test::FakeUi {
  int ShowMessageBox(QWidget* parent, const forms::MessageRequest& r) override {
    QDialog box(parent);
    test::WhenModal([](QWidget* w) {
      QTest::mouseRelease(w, Qt::LeftButton);
      static_cast<QDialog*>(w)->accept();
    });
    box.exec();
    return FakeUi::ShowMessageBox(parent, r);
  }
};

}  // namespace

// The press on the button waits while the message is up and its release goes to the message,
// so that click does not happen (the person sees the corrected field first); the button must not
// be left pushed down, and the next click is an ordinary one.
TEST(StatusEditor, AClickWhoseMessageTookItsReleaseIsDroppedAndLeavesNoButtonDown) {
  Editor e;
  e.Load();
  ModalUi modal;
  e.Type(e.form.Edit1, "1000");
  int clicks = 0;
  QObject::connect(e.form.Button2, &QPushButton::clicked, [&] { ++clicks; });
  QTest::mousePress(e.form.Button2, Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_FALSE(e.form.Button2->isDown());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(e.form.Edit1->text(), "0") << "クリアー must not have run";
  QTest::mouseClick(e.form.Button2, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(e.form.Edit1->text(), QString::number(U16(e.original, kBlock[0] + 4)));
}

TEST(StatusEditor, TextThatIsNotAnIntegerIsReportedKeptAndStopsTheWrite) {
  for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("   ")}) {
    SCOPED_TRACE(text.toStdString());
    Editor e;
    e.Load();
    const QString trimmed = text.trimmed();
    const QString report = QStringLiteral("'%1' は整数ではありません.").arg(trimmed);
    e.Type(e.form.Edit1, "5");
    e.Type(e.form.Edit3, text);
    e.Leave(e.form.Edit3);
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_EQ(e.ui.messages[0].text, report);
    EXPECT_EQ(e.ui.messages[0].caption, "Mirut_e");
    EXPECT_EQ(e.ui.messages[0].icon, MsgIcon::Stop);
    EXPECT_EQ(e.form.Edit3->text(), text);

    e.ui.messages.clear();
    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{report}) << "no success message, the write stopped";
    EXPECT_EQ(e.OnDisk(), e.original);
    EXPECT_EQ(e.Backup(), e.original) << "the backup is made before the fields are stored";
    // The fields before the bad one are in the image, the ones after it are not.
    e.form.QevFileDump1.Offset = 0;
    EXPECT_EQ(e.form.QevFileDump1.GetDataAsUShort(kBlock[0] + 4), 5u);
    EXPECT_EQ(e.form.Edit3->text(), text);
  }
}

TEST(StatusEditor, ATabChangeStoppedByBadTextPutsTheTabBack) {
  Editor e;
  e.Load();
  e.Type(e.form.Edit1, "6");
  e.Type(e.form.Edit3, "abc");
  e.Type(e.form.Edit4, "7");  // after the bad field: not stored
  e.ui.messages.clear();
  e.ClickTab(2);
  EXPECT_EQ(e.ui.Texts(), QStringList{"'abc' は整数ではありません."});
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 0);
  EXPECT_EQ(e.form.Edit3->text(), "abc");
  EXPECT_EQ(e.form.Edit4->text(), "7");
  EXPECT_TRUE(e.form.Panel2->isVisible());
  const std::string image = test::ImageBytes(e.form.QevFileDump1);
  EXPECT_EQ(U16(image, kBlock[0] + 4), 6u);
  EXPECT_EQ(U16(image, kBlock[0] + 40), U16(e.original, kBlock[0] + 40));

  // Corrected, the next tab change goes through and the values belong to the first tab.
  e.Type(e.form.Edit3, "8");
  e.ClickTab(2);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 2);
  e.ClickTab(0);
  EXPECT_EQ(e.form.Edit3->text(), "8");
  EXPECT_EQ(e.form.Edit4->text(), "7");
}

// Cancel is the person's choice, not a failure: no message, and the loaded image, its file
// name, the status bar and the controls stay as they were, so that a later write goes to the
// file that was loaded.
TEST(StatusEditor, CancelInTheOpenDialogChangesNothing) {
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "after a load" : "before any load");
    Editor e;
    if (loaded) {
      e.Load();
      e.ClickTab(2);
      e.Type(e.form.Edit1, "11");
    }
    const QString status = e.form.StatusText();
    const std::string name = e.form.QevFileDump1.FileName;
    const QString shown = e.form.Edit1->text();
    e.ui.files.push_back(std::nullopt);
    QTest::mouseClick(e.form.Button1, Qt::LeftButton);
    EXPECT_TRUE(e.ui.messages.empty()) << e.ui.Texts().join("\n").toStdString();
    EXPECT_EQ(e.form.StatusText(), status);
    EXPECT_EQ(e.form.QevFileDump1.FileName, name);
    EXPECT_EQ(e.form.Edit1->text(), shown);
    EXPECT_EQ(e.form.TabControl1->isVisible(), loaded);
    EXPECT_EQ(e.form.TabControl1->TabIndex(), loaded ? 2 : 0);
    EXPECT_EQ(e.form.Button2->isEnabled(), loaded);
    EXPECT_EQ(e.form.Button3->isEnabled(), loaded);
    EXPECT_EQ(e.form.QevFileDump1.GetSize(), loaded ? kSaveSize : 0u);
    if (!loaded) continue;

    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{kWritten});
    std::string expected = e.original;
    Put(expected, kBlock[2] + 4, 2, 11);
    EXPECT_EQ(e.OnDisk(), expected);
    EXPECT_EQ(e.Backup(), e.original);
  }
}

// The backup of each write is made of the file written, beside it: a second file's write does
// not go over the first file's backup.
TEST(StatusEditor, AfterLoadingASecondFileItsWriteBacksUpThatFile) {
  Editor e;
  std::string second = SaveBytes();
  second[100] = 'x';
  const std::string secondPath = e.dir.File("MIRUT02.DAT");
  test::WriteAll(secondPath, second);

  e.Load();
  e.Type(e.form.Edit1, "11");
  e.Write();
  e.Load(secondPath);
  e.Type(e.form.Edit1, "22");
  e.Write();
  EXPECT_EQ(e.ui.Texts(), (QStringList{kWritten, kWritten}));
  std::string first = e.original;
  Put(first, kBlock[0] + 4, 2, 11);
  EXPECT_EQ(e.OnDisk(), first);
  EXPECT_EQ(e.Backup(), e.original);
  std::string secondWritten = second;
  Put(secondWritten, kBlock[0] + 4, 2, 22);
  EXPECT_EQ(test::ReadAll(secondPath), secondWritten);
  EXPECT_EQ(test::ReadAll(e.dir.File("MIRUT02.BAK")), second);
}

TEST(StatusEditor, ANewFileNameIsNotLoadedButWrittenFromTheImage) {
  Editor e;
  e.Load();
  e.Type(e.form.Edit1, "42");
  const std::string fresh = e.dir.File("MIRUT09.DAT");
  e.Load(fresh);
  EXPECT_EQ(e.ui.Texts(), QStringList{Q("ﾌｧｲﾙ " + fresh + " は開けません")});
  EXPECT_EQ(e.form.StatusText(), Q(fresh));
  EXPECT_EQ(e.form.Edit1->text(), "42");

  e.ui.messages.clear();
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{kWritten});
  std::string expected = e.original;
  expected[8404] = 42;
  expected[8405] = 0;
  EXPECT_EQ(test::ReadAll(fresh), expected);
  EXPECT_EQ(e.OnDisk(), e.original);
}

TEST(StatusEditor, MoneyFromTwoToTheThirtyFirstUpShowsNegative) {
  Editor e;
  const struct {
    std::uint32_t stored;
    const char* shown;
  } cases[] = {{2147483647u, "2147483647"}, {2147483648u, "-2147483648"}, {4294967295u, "-1"}};
  for (const auto& c : cases) {
    PutU32(e.original, 4040, c.stored);
    test::WriteAll(e.save, e.original);
    e.Load();
    e.ClickTab(3);
    EXPECT_EQ(e.form.Edit14->text(), c.shown);
    e.ClickTab(0);
    // Written back unchanged, as long as nobody leaves the field.
    e.Write();
    EXPECT_EQ(e.OnDisk(), e.original) << c.shown;
  }
}

TEST(StatusEditor, MonthAcceptsEveryIntegerNotation) {
  const struct {
    const char* typed;
    int stored;  // -1: not an integer
  } cases[] = {{"+12", 12}, {"$C", 12}, {"0xC", 12}, {" 12 ", 12}, {"-0", 0}, {"-$C", -1}, {"１２", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Editor e;
    e.Load();
    e.ClickTab(3);
    e.Type(e.form.Edit10, QString::fromUtf8(c.typed));
    e.Leave(e.form.Edit10);
    if (c.stored < 0) {
      EXPECT_EQ(e.ui.Texts(), QStringList{QStringLiteral("'%1' は整数ではありません.").arg(QString::fromUtf8(c.typed))});
      continue;
    }
    EXPECT_TRUE(e.ui.messages.empty());
    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{kWritten});
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(e.OnDisk()[4004])), c.stored);
  }
}

TEST(StatusEditor, AnAppearanceFlagOutsideTheEntriesShowsNoneAndIsWrittenBackAsItWas) {
  Editor e;
  e.original[static_cast<std::size_t>(kBlock[1])] = 2;
  test::WriteAll(e.save, e.original);
  e.Load();
  e.ClickTab(1);
  EXPECT_EQ(e.form.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(e.form.ComboBox1->currentText(), "");
  e.ClickTab(0);
  e.ClickTab(1);
  e.Write();
  EXPECT_EQ(e.OnDisk(), e.original);

  // The entry the box shows is written, chosen from the list or typed over whatever was chosen
  // (a typed text leaves the list's choice where it was); a text that is none of them leaves the
  // byte as it was. Each step writes a byte other than the one before wherever the choice and the
  // text differ.
  const struct {
    int choose;          // -1: no choice from the list in this step
    const char* typed;   // nullptr: nothing typed
    int byte;
  } steps[] = {
      {1, nullptr, 1},
      {-1, "未登場", 0},
      {-1, "登", 0},
      {-1, "登   場", 1},
      {0, "登", 1},
      {0, "登   場", 1},
      {1, "未登場", 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.choose) + " " + (s.typed ? s.typed : ""));
    if (s.choose >= 0) e.form.ComboBox1->setCurrentIndex(s.choose);
    const int chosen = e.form.ComboBox1->currentIndex();
    if (s.typed) e.form.ComboBox1->setEditText(QString::fromUtf8(s.typed));
    ASSERT_EQ(e.form.ComboBox1->currentIndex(), chosen) << "typing does not choose";
    e.Write();
    EXPECT_EQ(e.OnDisk()[static_cast<std::size_t>(kBlock[1])], s.byte);
  }
}

// Both editors: the program's path with ".HLP" in place of its own extension, if it has one.
TEST(StatusEditor, TheHelpFileIsTheProgramsPathWithTheExtensionHlp) {
  test::IsolatedHome home;
  const struct {
    const char* program;
    const char* help;
  } cases[] = {
      {"/opt/game/bin/mirut_e", "/opt/game/bin/mirut_e.HLP"},
      {"/opt/game/bin/mirut_e.exe", "/opt/game/bin/mirut_e.HLP"},
      {"C:\\GAME\\TOOLS\\MIRUT_E.EXE", "C:\\GAME\\TOOLS\\MIRUT_E.HLP"},
      {"/opt/game.v2/mirut_e", "/opt/game.v2/mirut_e.HLP"},
      {"/opt/game.v2/mirut_e.tar.gz", "/opt/game.v2/mirut_e.tar.HLP"},
  };
  const QString saved = forms::Application->ExeName;
  for (const auto& c : cases) {
    forms::Application->ExeName = QString::fromUtf8(c.program);
    forms::Application->HelpFile.clear();
    { TForm2 status(nullptr); }
    EXPECT_EQ(forms::Application->HelpFile, QString::fromUtf8(c.help)) << "status editor, " << c.program;
    forms::Application->HelpFile.clear();
    { editors::TForm3 items(nullptr); }
    EXPECT_EQ(forms::Application->HelpFile, QString::fromUtf8(c.help)) << "item editor, " << c.program;
  }
  forms::Application->ExeName = saved;
}

TEST(StatusEditor, HelpAboutAndBack) {
  Editor e;
  // No help file lies beside the program the tests pretend to be.
  EXPECT_EQ(forms::Application->HelpFile, "/opt/game/bin/mirut_e.HLP");
  QTest::mouseClick(e.form.Button4, Qt::LeftButton);
  ASSERT_EQ(e.ui.helps.size(), 0u);
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].icon, MsgIcon::Warning);

  test::TempDir helpDir;
  const QString helpFile = Q(helpDir.File("mirut_e.HLP"));
  test::WriteAll(helpFile.toStdString(), "<html><body><a name=\"context-1\"></a></body></html>");
  const QString saved = forms::Application->HelpFile;
  forms::Application->HelpFile = helpFile;
  QTest::mouseClick(e.form.Button4, Qt::LeftButton);
  forms::Application->HelpFile = saved;
  ASSERT_EQ(e.ui.helps.size(), 1u);
  EXPECT_EQ(e.ui.helps[0].file, helpFile);
  EXPECT_EQ(e.ui.helps[0].context, 1);

  bool about = false;
  test::WhenModal([&](QWidget* w) {
    about = w == about::frmAboutMan && w->parentWidget() == &e.form;
    static_cast<forms::TForm*>(w)->Close();
  });
  QTest::mouseClick(e.form.Button5, Qt::LeftButton);
  EXPECT_TRUE(about);
  EXPECT_EQ(about::frmAboutMan, nullptr);

  QTest::mouseClick(e.form.Button6, Qt::LeftButton);
  EXPECT_FALSE(e.form.isVisible());
}
