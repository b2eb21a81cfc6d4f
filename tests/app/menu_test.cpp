// The main menu's choices and the quit question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "app/Unit1.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "forms/controls.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;
using mirut::test::FakeUi;

namespace {

// Members are built in this order and destroyed in reverse, so the form lives wholly inside the
// isolated home and the fake UI: both exist before its constructor runs and outlast its
// destructor.
struct Menu {
  test::IsolatedHome home;
  FakeUi ui;
  app::TForm1 form;
  Menu() {
    // The global points at a member of this fixture, so the destructor clears it before the form
    // goes; otherwise the next test would start with a dangling pointer.
    app::Form1 = &form;
    form.Show();
  }
  ~Menu() { app::Form1 = nullptr; }
};

}  // namespace

TEST(MainMenu, IsBuiltAsDesignedWithNothingSelected) {
  Menu m;
  EXPECT_EQ(m.form.windowTitle(), "ミルタリア");
  EXPECT_EQ(m.form.RadioGroup1->ItemIndex(), -1);
  EXPECT_EQ(m.form.RadioGroup1->geometry(), QRect(16, 8, 257, 89));
  EXPECT_EQ(m.form.Button1->text(), "次へ");
  // Both buttons end where the group box does: 152 + 121 = 273 = 16 + 257.
  EXPECT_EQ(m.form.Button1->geometry(), QRect(16, 112, 121, 25));
  EXPECT_EQ(m.form.Button2->text(), "終了");
  EXPECT_EQ(m.form.Button2->geometry(), QRect(152, 112, 121, 25));
  EXPECT_EQ(m.form.Button1->font().pixelSize(), 15);
  EXPECT_TRUE(m.form.Button1->font().bold());
  EXPECT_FALSE(m.form.Button1->isDefault());
  EXPECT_EQ(m.form.Width(), 297);
  EXPECT_EQ(m.form.Height(), 179);
}

TEST(MainMenu, NextWithNothingSelectedWarnsAndOpensNoWindow) {
  Menu m;
  QTest::mouseClick(m.form.Button1, Qt::LeftButton);
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text, "どれかを選択してください！");
  EXPECT_EQ(m.ui.messages[0].caption, "ミルタリア");
  EXPECT_EQ(m.ui.messages[0].icon, forms::MsgIcon::Warning);
  EXPECT_EQ(m.ui.messages[0].buttons, forms::MsgButtons::Ok);
  EXPECT_EQ(editors::Form2, nullptr);
  EXPECT_TRUE(m.form.isVisible());
}

TEST(MainMenu, EachChoiceOpensItsEditorModallyAndDestroysItAfterwards) {
  Menu m;
  for (int index : {0, 1}) {
    SCOPED_TRACE(index == 0 ? "ステータス" : "アイテム");
    m.form.RadioGroup1->SetItemIndex(index);
    bool seen = false, rightKind = false, modal = false;
    // Set up before the click, because the click opens a modal window and comes back only once
    // that is closed, which the callback does last. The flags start false, so a callback that
    // never ran fails the test at seen.
    test::WhenModal([&](QWidget* w) {
      seen = true;
      rightKind = index == 0 ? qobject_cast<editors::TForm2*>(w) != nullptr : qobject_cast<editors::TForm3*>(w) != nullptr;
      modal = w->windowModality() == Qt::ApplicationModal && w->isVisible();
      EXPECT_EQ(w->parentWidget(), &m.form);
      // The cast gives both branches of the conditional one type, QWidget*.
      EXPECT_EQ(index == 0 ? static_cast<QWidget*>(editors::Form2) : editors::Form3, w);
      static_cast<forms::TForm*>(w)->Close();
    });
    QTest::mouseClick(m.form.Button1, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(rightKind);
    EXPECT_TRUE(modal);
    EXPECT_EQ(editors::Form2, nullptr);
    EXPECT_EQ(editors::Form3, nullptr);
    // The editor is a child of the menu form, so one merely hidden, with its global reset, would
    // still be found here.
    EXPECT_TRUE(m.form.findChildren<forms::TForm*>().isEmpty()) << "the editor was not destroyed";
  }
  EXPECT_TRUE(m.ui.messages.empty());
}

TEST(MainMenu, QuitAsksFirstAndOnlyYesCloses) {
  Menu m;
  // Used up in order: the first click gets No and leaves the form open, the second gets Yes and
  // closes it.
  m.ui.answers = {forms::MsgAnswer::No, forms::MsgAnswer::Yes};
  QTest::mouseClick(m.form.Button2, Qt::LeftButton);
  EXPECT_TRUE(m.form.isVisible());
  ASSERT_EQ(m.ui.messages.size(), 1u);
  EXPECT_EQ(m.ui.messages[0].text, "作業を終了しますか？");
  EXPECT_EQ(m.ui.messages[0].caption, "終了");
  EXPECT_EQ(m.ui.messages[0].icon, forms::MsgIcon::Question);
  EXPECT_EQ(m.ui.messages[0].buttons, forms::MsgButtons::YesNo);
  EXPECT_EQ(m.ui.messages[0].defaultAnswer, forms::MsgAnswer::Yes);
  QTest::mouseClick(m.form.Button2, Qt::LeftButton);
  EXPECT_FALSE(m.form.isVisible());
}

TEST(MainMenu, ClosingThroughTheTitleBarAsksNothing) {
  Menu m;
  // QWidget::close() sends the close event a title bar would, without passing through Button2's
  // click.
  m.form.close();
  EXPECT_FALSE(m.form.isVisible());
  EXPECT_TRUE(m.ui.messages.empty());
}
