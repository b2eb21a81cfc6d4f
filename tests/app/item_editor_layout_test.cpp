// The item editor as designed: its window and controls, the four pages and group boxes, the
// labels beside and above the fields naming the jewels and items, and the names a screen
// reader gives the fields.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "editors/Unit3.h"
#include "savefile/layout.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm3;
using Editor = test::EditorWindow<TForm3>;

namespace {

QLabel* LabelOf(const TForm3& form, int n) { return form.findChild<QLabel*>(QStringLiteral("Label%1").arg(n)); }

// Each control of the item editor as designed: its parent, bounds and text.
struct DesignedControl {
  const char* name;
  const char* parent;  // "": the window itself
  QRect bounds;
  const char* text;
};

const DesignedControl kControls[] = {
    {"TabControl1", "", {16, 8, 537, 393}, ""},
    {"TabControl2", "", {16, 8, 537, 393}, ""},
    {"TabControl3", "", {16, 8, 537, 393}, ""},
    {"TabControl4", "", {16, 8, 537, 393}, ""},
    {"GroupBox1", "TabControl1", {16, 16, 505, 361}, "ＪＥＷＥＬ"},
    {"GroupBox2", "TabControl2", {16, 16, 505, 361}, "ＩＴＥＭ１"},
    {"GroupBox3", "TabControl3", {16, 16, 505, 361}, "ＩＴＥＭ２"},
    {"GroupBox4", "TabControl4", {16, 16, 505, 361}, "ＩＴＥＭ３"},
    {"Edit1", "GroupBox1", {136, 40, 49, 23}, "0"},
    {"Edit8", "GroupBox1", {136, 320, 49, 23}, "0"},
    {"Edit9", "GroupBox1", {352, 40, 49, 23}, "0"},
    {"Edit16", "GroupBox1", {352, 320, 49, 23}, "0"},
    {"Edit17", "GroupBox2", {16, 40, 49, 23}, "0"},
    {"Edit22", "GroupBox2", {16, 320, 49, 23}, "0"},
    {"Edit23", "GroupBox2", {256, 40, 49, 23}, "0"},
    {"Edit33", "GroupBox3", {16, 264, 49, 23}, "0"},
    {"Edit40", "GroupBox3", {256, 320, 49, 23}, "0"},
    {"Edit41", "GroupBox4", {16, 40, 49, 23}, "0"},
    {"Edit52", "GroupBox4", {256, 320, 49, 23}, "0"},
    {"Button1", "", {568, 16, 145, 25}, "ファイル読み込み"},
    {"Button2", "", {568, 56, 145, 25}, "クリアー"},
    {"Button3", "", {568, 96, 145, 25}, "ファイル書き込み"},
    {"Button4", "", {568, 136, 145, 25}, "Ｈｅｌｐ"},
    {"Button5", "", {568, 176, 145, 25}, "Ａｂｏｕｔ．．．"},
    {"Button6", "", {568, 216, 145, 25}, "戻る"},
    {"Button7", "", {568, 256, 145, 25}, "ＪＥＷＥＬ"},
    {"Button8", "", {568, 296, 145, 25}, "ＩＴＥＭ１"},
    {"Button9", "", {568, 336, 145, 25}, "ＩＴＥＭ２"},
    {"Button10", "", {568, 376, 145, 25}, "ＩＴＥＭ３"},
};

class ItemEditorControl : public ::testing::TestWithParam<DesignedControl> {};

}  // namespace

TEST_P(ItemEditorControl, StandsWhereItWasDesigned) {
  Editor e;
  TForm3& f = e.form;
  const DesignedControl& d = GetParam();
  QWidget* control = test::DesignedChild(f, d.name, d.parent);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->geometry(), d.bounds);
  EXPECT_EQ(control->font().pixelSize(), 15);
  EXPECT_TRUE(control->font().bold());
  EXPECT_EQ(test::ShownText(control), QString::fromUtf8(d.text));
}

INSTANTIATE_TEST_SUITE_P(ItemEditor, ItemEditorControl, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ItemEditor, IsBuiltAsDesigned) {
  Editor e;
  TForm3& f = e.form;
  test::ExpectTheDesignedWindow(f, 740, 457);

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
    SCOPED_TRACE(n);
    QLabel* label = LabelOf(f, n);
    QLineEdit* edit = e.Edit(n);
    if (!label || !edit) {
      ADD_FAILURE() << "no label or field";
      continue;
    }
    EXPECT_EQ(label->parentWidget(), edit->parentWidget());
    const QFontMetrics metrics = label->fontMetrics();
    EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
    EXPECT_LT(metrics.boundingRect(label->text()).right(), label->width());
    EXPECT_GE(label->height(), metrics.height());
    EXPECT_LE(label->geometry().right(), label->parentWidget()->contentsRect().right());
    if (n <= 16) {
      EXPECT_LT(label->geometry().right(), edit->x());
    } else {
      EXPECT_LE(label->geometry().bottom(), edit->y() + 1);
    }
  }
}

// Each label shows the name of its row of the layout table, in the order of the bytes in the
// file; a few of them stated here as the game names them.
TEST(ItemEditor, LabelsNameTheJewelsAndItemsInFileOrder) {
  Editor e;
  for (int n = 1; n <= 52; ++n) {
    SCOPED_TRACE(n);
    const layout::Field& row = n <= 16 ? layout::kJewels[n - 1] : layout::kItems[n - 17];
    const QLabel* label = LabelOf(e.form, n);
    EXPECT_EQ(label ? label->text() : QString(), editors::LayoutText(row.label));
  }
  const struct {
    QLabel* label;
    const char* name;
  } named[] = {
      {e.form.Label1, "アメシスト"},    {e.form.Label16, "ダイヤモンド"},   {e.form.Label17, "ヘンなカタマリ"},
      {e.form.Label33, "アイのテッツイ"}, {e.form.Label52, "ベビーフェイス"},
  };
  for (const auto& x : named) EXPECT_EQ(x.label->text(), QString::fromUtf8(x.name)) << x.name;
}

// Screen readers and test tools find each field by the name of its label.
TEST(ItemEditor, EveryFieldIsNamedAfterItsLabel) {
  Editor e;
  for (int n = 1; n <= 52; ++n) {
    SCOPED_TRACE(n);
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(e.Edit(n));
    const QLabel* label = LabelOf(e.form, n);
    if (!field || !label) {
      ADD_FAILURE() << "no accessible field or no label";
      continue;
    }
    EXPECT_EQ(field->text(QAccessible::Name), label->text());
  }
}
