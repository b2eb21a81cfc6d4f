// The status editor's character tabs: a change stores the fields and shows the next character,
// クリアー reloads what the image holds, only the protagonist's tab shows the calendar and purse,
// and the wheel over the tabs changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include "editors/Unit2.h"
#include "forms/tab_control.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm2;
using Editor = test::EditorWindow<TForm2>;

TEST(StatusEditor, TabChangeKeepsEditsInTheImageAndClearReloadsFromIt) {
  Editor e;
  e.Load();
  const QString fromFile = e.form.Edit1->text();
  e.Type(e.form.Edit1, "321");
  e.ClickTab(1);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 1);
  EXPECT_EQ(e.form.Edit1->text(), QString::number(test::GetLE(e.original, test::kBlockOf[1] + 4, 2)));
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

