// The status editor as designed: where each control stands and what it shows, the name under
// which a screen reader finds each field, and the way the Tab key goes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "editors/Unit2.h"
#include "forms/fonts.h"
#include "forms/tab_control.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm2;
using Editor = test::EditorWindow<TForm2>;

namespace {

const QColor kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255);
// A default QSize is -1 by -1, so a QRect built from it is not valid. The size check uses that to
// tell these rows from the ones with fixed bounds.
const QSize autoSize;  // sized by its text

// Each control of the status editor as designed: its parent, bounds, text, face and colour.
struct DesignedControl {
  // Serves both to look the control up and as the ending of the test's name, so it must be unique
  // in the table and hold only letters, digits and underscores.
  const char* name;
  const char* parent;  // "": the window itself
  // Relative to the parent, as QWidget::pos() is: Edit1 at (80, 80) in TabControl1 at (16, 8)
  // stands at (96, 88) in the window.
  QRect bounds;        // an invalid size: the label's own size
  const char* text;
  // In pixels; compared with the font's pixelSize(), not its point size.
  int fontHeight;
  QColor colour;
};

// Panel1 and Panel2 have the same bounds on purpose, since the selected tab decides which of the
// two is visible. The texts are those of a window with no save loaded, hence "0" in the number
// fields.
const DesignedControl kControls[] = {
    {"TabControl1", "", {16, 8, 257, 401}, "", 15, kBlack},
    {"Label15", "TabControl1", {16, 48, 73, 15}, "登場フラグ", 15, kBlack},
    {"ComboBox1", "TabControl1", {120, 40, 97, 23}, "", 15, kBlack},
    {"Label1", "TabControl1", {24, 88, 33, 15}, "体力", 15, kBlack},
    {"Edit1", "TabControl1", {80, 80, 57, 23}, "0", 15, kBlack},
    {"Label14", "TabControl1", {144, 80, 21, 19}, "／", 19, kBlack},
    {"Edit2", "TabControl1", {176, 80, 57, 23}, "0", 15, kBlack},
    {"Label2", "TabControl1", {QPoint(24, 128), autoSize}, "信頼", 15, kBlack},
    {"Edit3", "TabControl1", {80, 120, 57, 23}, "0", 15, kBlack},
    {"Label3", "TabControl1", {QPoint(24, 168), autoSize}, "機敏", 15, kBlack},
    {"Edit4", "TabControl1", {80, 160, 57, 23}, "0", 15, kBlack},
    {"Label4", "TabControl1", {QPoint(24, 208), autoSize}, "効力", 15, kBlack},
    {"Edit5", "TabControl1", {80, 200, 57, 23}, "0", 15, kBlack},
    {"Label5", "TabControl1", {QPoint(24, 248), autoSize}, "経験値", 15, kBlack},
    {"Edit6", "TabControl1", {80, 240, 57, 23}, "0", 15, kBlack},
    {"Label6", "TabControl1", {QPoint(24, 288), autoSize}, "知恵", 15, kBlack},
    {"Edit7", "TabControl1", {80, 280, 57, 23}, "0", 15, kBlack},
    {"Label7", "TabControl1", {QPoint(24, 328), autoSize}, "神聖", 15, kBlack},
    {"Edit8", "TabControl1", {80, 320, 57, 23}, "0", 15, kBlack},
    {"Label8", "TabControl1", {QPoint(24, 368), autoSize}, "勝利", 15, kBlack},
    {"Edit9", "TabControl1", {80, 360, 57, 23}, "0", 15, kBlack},
    {"Button1", "", {288, 16, 145, 25}, "ファイル読み込み", 15, kBlack},
    {"Button2", "", {288, 56, 145, 25}, "クリアー", 15, kBlack},
    {"Button3", "", {288, 96, 145, 25}, "ファイル書き込み", 15, kBlack},
    {"Button4", "", {288, 136, 145, 25}, "Ｈｅｌｐ", 15, kBlack},
    {"Button5", "", {288, 176, 145, 25}, "Ａｂｏｕｔ．．．", 15, kBlack},
    {"Button6", "", {288, 216, 145, 25}, "戻る", 15, kBlack},
    {"Panel1", "", {288, 256, 145, 153}, "", 15, kBlack},
    {"Label16", "Panel1", {8, 8, 33, 15}, "日付", 15, kBlack},
    {"Edit10", "Panel1", {8, 24, 33, 23}, "0", 15, kBlack},
    {"Label9", "Panel1", {48, 24, 23, 21}, "月", 21, kBlack},
    {"Edit11", "Panel1", {80, 24, 33, 23}, "0", 15, kBlack},
    {"Label10", "Panel1", {120, 24, 23, 21}, "日", 21, kBlack},
    {"Label11", "Panel1", {8, 56, 65, 15}, "行動回数", 15, kBlack},
    {"Edit12", "Panel1", {8, 72, 33, 23}, "0", 15, kBlack},
    {"Label12", "Panel1", {QPoint(48, 72), autoSize}, "／", 21, kBlack},
    {"Edit13", "Panel1", {80, 72, 33, 23}, "0", 15, kBlack},
    {"Label13", "Panel1", {8, 104, 65, 15}, "ＭＯＮＥＹ", 15, kBlack},
    {"Edit14", "Panel1", {8, 120, 105, 23}, "0", 15, kBlack},
    {"Label17", "Panel1", {120, 120, 18, 21}, "Ｇ", 21, kBlack},
    {"Panel2", "", {288, 256, 145, 153}, "", 13, kBlack},
    {"Label18", "Panel2", {QPoint(40, 24), autoSize}, "「主人公」", 13, kRed},
    {"Label19", "Panel2", {QPoint(16, 48), autoSize}, "を選択するとここに", 13, kBlack},
    {"Label20", "Panel2", {QPoint(8, 72), autoSize}, "日付・行動回数・お金", 13, kBlue},
    {"Label21", "Panel2", {QPoint(24, 96), autoSize}, "エディット画面が", 13, kBlack},
    {"Label22", "Panel2", {QPoint(24, 120), autoSize}, "表示されます。", 13, kBlack},
};

// Each row of the table runs as a test of its own with a fresh window, so one misplaced control
// does not hide the next.
class StatusEditorControl : public ::testing::TestWithParam<DesignedControl> {};

}  // namespace

TEST_P(StatusEditorControl, StandsWhereItWasDesigned) {
  Editor e;
  TForm2& f = e.form;
  const DesignedControl& r = GetParam();
  QWidget* control = test::DesignedChild(f, r.name, r.parent);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->pos(), r.bounds.topLeft());
  // Rows with autoSize skip only the size comparison; their position, text, font and colour are
  // still checked.
  if (r.bounds.isValid()) {
    // A label is as designed, or as wide as its text where the face is wider than designed.
    QSize designed = r.bounds.size();
    // Only the width may grow. A label designed 33 by 15 whose text needs 36 pixels must be 36 by
    // 15, while one whose text needs 30 must stay 33 wide.
    if (auto* l = qobject_cast<QLabel*>(control))
      designed.setWidth(std::max(designed.width(), l->sizeHint().width()));
    EXPECT_EQ(control->size(), designed);
  }
  EXPECT_EQ(test::ShownText(control), QString::fromUtf8(r.text));
  EXPECT_EQ(control->font().families(), forms::UiFont(forms::Face::PGothic, r.fontHeight).families());
  EXPECT_EQ(control->font().pixelSize(), r.fontHeight);
  EXPECT_TRUE(control->font().bold());
  // The colour group is named because Button2 and Button3 are disabled until a save is loaded, and
  // the disabled group may hold a different colour.
  EXPECT_EQ(control->palette().color(QPalette::Active, QPalette::WindowText), r.colour);
  if (auto* l = qobject_cast<QLabel*>(control)) {
    // This also covers the autoSize labels, whose width nothing above has checked.
    EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << "text clipped";
  }
}

// The generator ends each test's name with the control's name instead of a row number, so a
// failure report says which control is wrong.
INSTANTIATE_TEST_SUITE_P(StatusEditor, StatusEditorControl, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StatusEditor, TheWindowItsTabsAndItsStatusBarAreAsDesigned) {
  Editor e;
  TForm2& f = e.form;
  test::ExpectTheDesignedWindow(f, 458, 465);

  QTabBar* tabs = f.TabControl1->Tabs();
  // Fatal on a mismatch, because the loop below asks for tabs 0 to 3 by index.
  ASSERT_EQ(tabs->count(), 4);
  const char* names[] = {"マリエ", "ナネット", "ソフィア", "主人公"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(names[i]));
    // tabRect() is in the strip's own coordinates; adding the strip's x gives the position inside
    // the tab control, which its width can be compared with.
    EXPECT_LE(tabs->tabRect(i).right() + tabs->x(), f.TabControl1->width()) << "tab outside the control";
  }
  EXPECT_EQ(tabs->font().pixelSize(), 15);
  // bottom() is the last row of pixels the strip covers, so with ComboBox1 designed at y = 40 the
  // strip may reach row 39 at most.
  EXPECT_LT(tabs->geometry().bottom(), f.ComboBox1->y()) << "the strip covers the controls";
  EXPECT_EQ(f.TabControl1->TabIndex(), 0);

  EXPECT_TRUE(f.ComboBox1->isEditable());
  ASSERT_EQ(f.ComboBox1->count(), 2);
  EXPECT_EQ(f.ComboBox1->itemText(0), "未登場");
  // The spaces belong to the entry: a typed text counts as this entry only when it matches it,
  // spaces included.
  EXPECT_EQ(f.ComboBox1->itemText(1), "登   場");

  QLabel* panel = nullptr;
  // The panel is recognised by its width alone; if no label is 500 wide, the pointer stays null
  // and the assertion below reports it.
  for (QLabel* l : f.StatusBar1->findChildren<QLabel*>())
    if (l->width() == 500) panel = l;
  ASSERT_NE(panel, nullptr) << "no status panel 500 wide";
  EXPECT_EQ(f.StatusBar1->font().pixelSize(), 12);
  EXPECT_FALSE(f.StatusBar1->font().bold());
  // QRect::bottom() is y + height - 1, so a bar flush with the lower edge of a window 465 high
  // ends at 464.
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
    SCOPED_TRACE(x.field->objectName().toStdString());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(x.field);
    // Moves on to the next field rather than ending the test, so that one run reports every field
    // without an interface and no null pointer is used.
    if (!a) {
      ADD_FAILURE() << "no accessible interface";
      continue;
    }
    QString name = a->text(QAccessible::Name);
    if (x.field == f.ComboBox1) {
      // Qt names a combo box after its text on Linux and tells its label by the label relation.
      const auto labels = a->relations(QAccessible::Label);
      // Not fatal, so the next line must cope with an empty list; the name is then empty and the
      // comparison below fails as well.
      EXPECT_EQ(labels.size(), 1);
      name = labels.isEmpty() ? QString() : labels[0].first->text(QAccessible::Name);
    }
    EXPECT_EQ(name, QString::fromUtf8(x.name));
  }
}

TEST(StatusEditor, TabKeyFollowsTheDesignedOrder) {
  Editor e;
  // The load is needed for the walk: without it the tab control is hidden and Button2 and Button3
  // are disabled, and Tab skips such controls.
  e.Load();
  e.ClickTab(3);  // the calendar and purse are shown only here
  TForm2& f = e.form;
  QTabBar* tabs = f.TabControl1->Tabs();
  // ComboBox1 comes after Edit9 although it stands above Edit1. The strip is listed at both ends
  // to prove that the walk wraps round: 23 entries, reached with 22 key presses.
  const std::vector<QWidget*> order = {tabs, f.Edit1, f.Edit2, f.Edit3, f.Edit4, f.Edit5, f.Edit6,
                                       f.Edit7, f.Edit8, f.Edit9, f.ComboBox1, f.Button1, f.Button2, f.Button3,
                                       f.Button4, f.Button5, f.Button6, f.Edit10, f.Edit11, f.Edit12, f.Edit13,
                                       f.Edit14, tabs};
  tabs->setFocus(Qt::OtherFocusReason);
  std::vector<QWidget*> walked{QApplication::focusWidget()};
  // Bounded by the expected length, so the loop ends even if the focus gets stuck. Each key goes
  // to the control the previous one reached.
  while (walked.size() < order.size()) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked.push_back(QApplication::focusWidget());
  }
  // Comparing names instead of pointers makes a failure readable; a missing focus becomes
  // "nothing", and the tab strip is called "tabs" whatever its object name.
  const auto names = [](const std::vector<QWidget*>& widgets) {
    std::vector<std::string> n;
    for (QWidget* w : widgets) n.push_back(!w ? "nothing" : qobject_cast<QTabBar*>(w) ? "tabs" : w->objectName().toStdString());
    return n;
  };
  EXPECT_EQ(names(walked), names(order));
  // Every Tab press out of a field runs its range check, so this also shows that the loaded values
  // pass without a message.
  EXPECT_TRUE(e.ui.messages.empty());
}
