// The item editor's four pages: the page buttons show one at a time and keep what was typed, a
// second load puts the jewel page on top, and Tab and the focus reach only the fields of the
// page on top, in the order of their numbers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "editors/Unit3.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm3;
using Editor = test::EditorWindow<TForm3>;

TEST(ItemEditor, PagesStackWithTheJewelPageOnTopAndFocusFollowsTheNumbers) {
  Editor e;
  TForm3& f = e.form;
  const QObjectList& children = f.children();
  const auto at = [&](QObject* o) { return children.indexOf(o); };
  EXPECT_LT(at(f.TabControl2), at(f.TabControl3));
  EXPECT_LT(at(f.TabControl3), at(f.TabControl4));
  EXPECT_LT(at(f.TabControl4), at(f.TabControl1));

  // The next control the Tab key can reach, whether shown or not.
  const auto next = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  for (int n = 1; n < 52; ++n) EXPECT_EQ(next(e.Edit(n)), e.Edit(n + 1)) << n;
  EXPECT_EQ(next(f.Edit52), f.Button1);

  // A Tab from a field goes to the next one of its page.
  e.Load();
  e.Click(f.Button9);
  QTest::mouseClick(f.Edit29, Qt::LeftButton);
  for (int n = 30; n <= 40; ++n) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), e.Edit(n));
  }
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
  for (const auto& s : steps) {
    SCOPED_TRACE(s.button->text().toStdString());
    e.Click(s.button);
    EXPECT_EQ(e.PagesShown(), s.visible);
    for (QPushButton* b : {f.Button7, f.Button8, f.Button9, f.Button10})
      EXPECT_EQ(b->isEnabled(), b != s.button) << b->objectName().toStdString();
  }

  e.Click(f.Button9);
  e.Type(f.Edit33, "12");
  e.Click(f.Button7);
  e.Click(f.Button9);
  EXPECT_EQ(f.Edit33->text(), "12");
  EXPECT_TRUE(e.ui.messages.empty());
}

TEST(ItemEditor, LoadingAgainWhileAnItemPageIsShownPutsTheJewelPageOnTop) {
  Editor e;
  TForm3& f = e.form;
  e.Load();
  e.Click(f.Button9);
  std::string other = test::SaveBytes();
  other[4400] = 42;
  const std::string second = e.dir.File("MIRUT02.DAT");
  test::WriteAll(second, other);
  e.Load(second);

  EXPECT_EQ(e.PagesShown(), (std::vector<bool>{true, false, true, false}));
  QWidget* top = f.childAt(f.TabControl1->geometry().center());
  EXPECT_TRUE(top == f.TabControl1 || f.TabControl1->isAncestorOf(top));
  // Covered, not shining through: the window looks the same without the page underneath.
  const QImage covering = f.grab(f.TabControl1->geometry()).toImage();
  f.TabControl3->hide();
  EXPECT_EQ(f.grab(f.TabControl1->geometry()).toImage(), covering);
  f.TabControl3->show();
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
  ASSERT_EQ(e.PagesShown(), (std::vector<bool>{true, false, true, false}));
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
  EXPECT_EQ(std::vector<QWidget*>(walkedBack.begin(), walkedBack.end() - 1), back);

  e.Click(f.Button9);
  std::vector<QWidget*> items2;
  for (int n = 29; n <= 40; ++n) items2.push_back(e.Edit(n));
  items2.push_back(f.Button1);
  EXPECT_EQ(walk(f.Edit29, Qt::NoModifier), items2);
  EXPECT_TRUE(e.ui.messages.empty());
}

