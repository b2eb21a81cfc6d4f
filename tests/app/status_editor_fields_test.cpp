// What the status editor's fields show and write: every control bound to its own bytes on every
// tab, a write without edits that changes nothing, four-byte values from 2^31 up shown negative,
// the notations of an integer, an appearance flag that is none of the list's entries, and a value
// too wide for its field shown from its first digit.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <string>

#include "editors/Unit2.h"
#include "forms/tab_control.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm2;
using forms::MsgIcon;
using Editor = test::EditorWindow<TForm2>;

TEST(StatusEditor, WritingWithoutEditsGivesTheSameFileAndABackupOfIt) {
  Editor e;
  e.Load();
  e.ClickTab(1);
  e.ClickTab(3);
  e.Write();
  ASSERT_EQ(e.ui.Texts(), QStringList{test::kWritten});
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
  EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});

  std::string expected = e.original;
  test::PutLE(expected, 8404, 2, 777);
  test::PutLE(expected, 4040, 4, 12345678);
  EXPECT_EQ(test::ByteDifferences(expected, e.OnDisk()), "");
  EXPECT_EQ(e.Backup(), e.original);
}

// Each control lands on its own field, on every tab: a value of its own per control and tab,
// written back, read from the file at the offsets the save format states.
TEST(StatusEditor, EveryControlIsBoundToItsField) {
  Editor e;
  e.Load();
  TForm2& f = e.form;
  const struct {
    QLineEdit* edit;
    int at;  // in the character's block
    int width;
    unsigned value;
  } fields[] = {
      {f.Edit1, 4, 2, 101}, {f.Edit2, 8, 2, 102},  {f.Edit3, 24, 2, 103},   {f.Edit4, 40, 2, 104}, {f.Edit5, 36, 2, 105},
      {f.Edit6, 32, 4, 99990}, {f.Edit7, 12, 2, 107}, {f.Edit8, 16, 2, 108}, {f.Edit9, 20, 2, 109},
  };
  const struct {
    QLineEdit* edit;
    int offset;
    int width;
    unsigned value;
  } purse[] = {
      {f.Edit10, 4004, 1, 11}, {f.Edit11, 4008, 1, 30}, {f.Edit12, 4016, 1, 7}, {f.Edit13, 4020, 1, 9},
      {f.Edit14, 4040, 4, 87654321},
  };
  std::string expected = e.original;
  for (int tab = 0; tab < 4; ++tab) {
    e.ClickTab(tab);
    EXPECT_EQ(f.TabControl1->TabIndex(), tab);
    for (const auto& x : fields) {
      x.edit->setText(QString::number(x.value + tab));
      test::PutLE(expected, test::kBlockOf[tab] + x.at, x.width, x.value + tab);
    }
    f.ComboBox1->setCurrentIndex(1 - tab % 2);
    expected[test::kBlockOf[tab]] = static_cast<char>(1 - tab % 2);
  }
  for (const auto& x : purse) {
    x.edit->setText(QString::number(x.value));
    test::PutLE(expected, x.offset, x.width, x.value);
  }
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
  EXPECT_EQ(test::ByteDifferences(expected, e.OnDisk()), "");
}

TEST(StatusEditor, MoneyFromTwoToTheThirtyFirstUpShowsNegative) {
  Editor e;
  const struct {
    std::uint32_t stored;
    const char* shown;
  } cases[] = {{2147483647u, "2147483647"}, {2147483648u, "-2147483648"}, {4294967295u, "-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    test::PutLE(e.original, 4040, 4, c.stored);
    test::WriteAll(e.save, e.original);
    e.Load();
    e.ClickTab(3);
    EXPECT_EQ(e.form.Edit14->text(), c.shown);
    e.ClickTab(0);
    // Written back unchanged, as long as nobody leaves the field.
    e.Write();
    EXPECT_EQ(test::ByteDifferences(e.original, e.OnDisk()), "");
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
    EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(e.OnDisk()[4004])), c.stored);
  }
}

TEST(StatusEditor, AnAppearanceFlagOutsideTheEntriesShowsNoneAndIsWrittenBackAsItWas) {
  Editor e;
  e.original[test::kBlockOf[1]] = 2;
  test::WriteAll(e.save, e.original);
  e.Load();
  e.ClickTab(1);
  EXPECT_EQ(e.form.ComboBox1->currentIndex(), -1);
  EXPECT_EQ(e.form.ComboBox1->currentText(), "");
  e.ClickTab(0);
  e.ClickTab(1);
  e.Write();
  EXPECT_EQ(test::ByteDifferences(e.original, e.OnDisk()), "");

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
    EXPECT_EQ(e.form.ComboBox1->currentIndex(), chosen) << "typing does not choose";
    e.Write();
    EXPECT_EQ(e.OnDisk()[test::kBlockOf[1]], s.byte);
  }
}


// A value too wide for its field shows from its first digit: on the load, after クリアー over
// something typed, and when its tab comes back.
TEST(StatusEditor, AValueWiderThanItsFieldShowsFromItsFirstDigit) {
  std::string bytes = test::SaveBytes();
  test::PutLE(bytes, test::kBlockOf[0] + 32, 4, 1234567890u);
  Editor e(bytes);
  QLineEdit* field = e.form.Edit6;
  const auto expectShownFromTheStart = [&](const char* after) {
    SCOPED_TRACE(after);
    EXPECT_EQ(field->text(), "1234567890");
    EXPECT_GT(field->fontMetrics().horizontalAdvance(field->text()), field->width()) << "the value fits its field";
    EXPECT_EQ(field->cursorPosition(), 0);
  };
  e.Load();
  expectShownFromTheStart("the load");
  e.Type(field, "5");
  e.Click(e.form.Button2);
  expectShownFromTheStart("クリアー");
  field->end(false);
  e.ClickTab(1);
  e.ClickTab(0);
  expectShownFromTheStart("the tab shown again");
  EXPECT_TRUE(e.ui.messages.empty()) << e.ui.Texts().join("\n").toStdString();
}
