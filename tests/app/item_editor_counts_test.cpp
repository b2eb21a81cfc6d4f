// The item editor's 52 counts: before and after a load, the byte each field shows and writes, a
// count above the range that stays until its field is left, text that is not an integer, which
// stops a write at its field, and クリアー, which shows again what the image holds.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "editors/Unit3.h"
#include "support/editor_window.h"
#include "support/image.h"

using namespace mirut;
using editors::TForm3;
using Editor = test::EditorWindow<TForm3>;

namespace {

// Where edit n (1 ... 52) keeps its count in the file.
std::size_t OffsetOf(int n) { return static_cast<std::size_t>(n <= 16 ? 4400 + 4 * (n - 1) : 4800 + 4 * (n - 17)); }

}  // namespace

TEST(ItemEditor, BeforeAndAfterLoading) {
  Editor e;
  TForm3& f = e.form;
  const auto enabled = [&f] {
    std::vector<bool> v;
    for (QPushButton* b : {f.Button1, f.Button2, f.Button3, f.Button4, f.Button5, f.Button6, f.Button7, f.Button8,
                           f.Button9, f.Button10})
      v.push_back(b->isEnabled());
    return v;
  };
  EXPECT_EQ(e.PagesShown(), std::vector<bool>(4, false));
  EXPECT_EQ(enabled(), (std::vector<bool>{true, false, false, true, true, true, false, false, false, false}));
  // Disabled buttons look disabled although the window's texts are black.
  EXPECT_EQ(f.Button1->palette().color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black));
  EXPECT_NE(f.Button2->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::black));
  EXPECT_TRUE(f.StatusBar1->isVisible());
  EXPECT_EQ(f.StatusText(), "");

  // A cancelled dialog: no message, and nothing shown or enabled.
  e.ui.files.push_back(std::nullopt);
  e.Click(f.Button1);
  EXPECT_TRUE(e.ui.messages.empty());
  EXPECT_EQ(e.PagesShown(), std::vector<bool>(4, false));
  EXPECT_FALSE(f.Button2->isEnabled());

  e.Load();
  EXPECT_TRUE(e.ui.messages.empty()) << e.ui.Texts().join("\n").toStdString();
  ASSERT_EQ(e.ui.openRequests.size(), 2u);
  EXPECT_EQ(e.ui.openRequests[1].filter, "セーブデータ（MIRUT*.DAT）|mirut*.dat");
  EXPECT_EQ(e.ui.openRequests[1].fileName, "");
  EXPECT_EQ(f.StatusText(), QString::fromStdString(e.save));
  EXPECT_EQ(e.PagesShown(), (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, true, false, true, true, true}));
  EXPECT_EQ(f.Edit1->text(), "1");
  EXPECT_EQ(f.Edit52->text(), "75");
}

// A save longer than the fields reach: what lies beyond them is written back as it was.
TEST(ItemEditor, EveryFieldShowsAndStoresItsOwnByte) {
  Editor e(test::SaveBytes(10000));
  e.Load();
  for (int n = 1; n <= 52; ++n) {
    EXPECT_EQ(e.Edit(n)->text().toInt(), static_cast<unsigned char>(e.original[OffsetOf(n)])) << n;
  }
  std::string expected = e.original;
  for (int n = 1; n <= 52; ++n) {
    e.Edit(n)->setText(QString::number(99 - n));
    expected[OffsetOf(n)] = static_cast<char>(99 - n);
  }
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
  EXPECT_EQ(e.OnDisk(), expected);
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
    SCOPED_TRACE(c.edit);
    Editor e;
    e.Load();
    QLineEdit* field = e.Edit(c.edit);
    const int page = c.edit <= 16 ? 0 : 1 + (c.edit - 17) / 12;
    e.Click(std::vector<QPushButton*>{e.form.Button7, e.form.Button8, e.form.Button9, e.form.Button10}[page]);
    EXPECT_TRUE(field->isVisible());
    e.Type(field, QString::number(c.value));
    e.Write();
    std::string expected = e.original;
    expected[c.offset] = static_cast<char>(c.value);
    EXPECT_EQ(test::ByteDifferences(expected, e.OnDisk()), "");
    EXPECT_EQ(e.Backup(), e.original);
    EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
  }
}

TEST(ItemEditor, ACountAboveTheRangeStaysUnlessItsFieldIsLeft) {
  std::string bytes = test::SaveBytes();
  bytes[4848] = static_cast<char>(150);  // "マーズトーチ", Edit29 on ＩＴＥＭ２
  bytes[4896] = static_cast<char>(150);  // "ゲンシツのイズミ", Edit41, first field of ＩＴＥＭ３

  {  // Never entered: written back as it was, even after its page was shown and left.
    Editor e(bytes);
    e.Load();
    EXPECT_EQ(e.form.Edit29->text(), "150");
    e.Click(e.form.Button9);
    e.Click(e.form.Button10);
    e.Click(e.form.Button7);
    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
    EXPECT_EQ(e.OnDisk(), bytes);
  }

  // Left by Tab, by a click on another field and by a click on a button: the message, then "0".
  const struct {
    const char* what;
    std::function<void(Editor&)> leave;
  } ways[] = {
      {"Tab", [](Editor& e) { QTest::keyClick(e.form.Edit29, Qt::Key_Tab); }},
      {"a click on another field", [](Editor& e) { QTest::mouseClick(e.form.Edit35, Qt::LeftButton); }},
      {"a click on ファイル書き込み", [](Editor& e) { e.Write(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    Editor e(bytes);
    e.Load();
    e.Click(e.form.Button9);
    QTest::mouseClick(e.form.Edit29, Qt::LeftButton);
    EXPECT_TRUE(e.form.Edit29->hasFocus());
    way.leave(e);
    EXPECT_EQ(e.ui.Texts().value(0), "値が無効です。有効値は（0～99）です。");
    if (!e.ui.messages.empty()) {
      EXPECT_EQ(e.ui.messages[0].caption, "入力確認");
      EXPECT_EQ(e.ui.messages[0].icon, forms::MsgIcon::Information);
    }
    EXPECT_EQ(e.form.Edit29->text(), "0");
    e.Write();
    std::string expected = bytes;
    expected[4848] = 0;
    EXPECT_EQ(e.OnDisk(), expected);
  }
}

TEST(ItemEditor, AFieldThatIsNotAnIntegerStopsTheWriteThere) {
  Editor e;
  e.Load();
  e.Click(e.form.Button8);
  e.Type(e.form.Edit20, "abc");
  QTest::mouseClick(e.form.Edit21, Qt::LeftButton);
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].text, "'abc' は整数ではありません.");
  EXPECT_EQ(e.ui.messages[0].icon, forms::MsgIcon::Stop);
  EXPECT_EQ(e.form.Edit20->text(), "abc");

  e.form.Edit1->setText("77");   // before the bad field: stored
  e.form.Edit52->setText("66");  // after it: not reached
  e.Write();
  ASSERT_EQ(e.ui.messages.size(), 2u);
  EXPECT_EQ(e.ui.messages[1].text, "'abc' は整数ではありません.");
  EXPECT_EQ(e.OnDisk(), e.original);
  EXPECT_EQ(e.Backup(), e.original);
  const std::string image = test::ImageBytes(e.form.QevFileDump1);
  EXPECT_EQ(static_cast<unsigned char>(image[4400]), 77);
  EXPECT_EQ(image[4940], e.original[4940]);
}

TEST(ItemEditor, ClearReloadsEveryFieldFromTheImage) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  e.Type(f.Edit2, "50");
  e.Write();  // 50 goes into the image and the file
  e.Click(f.Button8);
  // Typed over and then back to the image's value: nothing may bring back the typing.
  e.Type(f.Edit20, "9");
  e.Type(f.Edit20, "43");
  e.Type(f.Edit17, "1");
  e.Click(f.Button9);
  e.Type(f.Edit40, "0");
  e.Click(f.Button2);
  for (int n = 1; n <= 52; ++n) {
    const int expected = n == 2 ? 50 : static_cast<unsigned char>(e.original[OffsetOf(n)]);
    EXPECT_EQ(e.Edit(n)->text(), QString::number(expected)) << n;
  }
  EXPECT_EQ(e.PagesShown(), (std::vector<bool>{false, false, true, false}));
}

