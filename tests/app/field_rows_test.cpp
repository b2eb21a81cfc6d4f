// Both editors against the layout table: every row they bind is shown in exactly one control,
// named as the row names it, and leaving the field checks that row's own maximum.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/tab_control.h"
#include "savefile/layout.h"
#include "support/editor_window.h"

using namespace mirut;
namespace layout = mirut::layout;

namespace {

// Loads a save, then looks up the control of each row by name and tries the row's limits on it.
// bringIntoView must make the field visible first, because a hidden widget cannot take the focus
// and so could not be left either.
template <class Form>
void ExpectEveryRowBoundOnce(std::initializer_list<std::span<const layout::Field>> tables,
                             const std::function<void(Form&, QLineEdit*)>& bringIntoView) {
  // A file of the smallest accepted size is enough, as the values tested are typed in and not read
  // from it.
  test::EditorWindow<Form> e(std::string(layout::kMinimumFileSize, '\0'));
  e.Load();

  int numbers = 0;
  for (const auto& table : tables) {
    for (const layout::Field& f : table) {
      const QString name = QString::fromUtf8(f.control.data(), static_cast<qsizetype>(f.control.size()));
      SCOPED_TRACE(name.toStdString());
      const auto named = e.form.template findChildren<QWidget*>(name);
      EXPECT_EQ(named.size(), 1);
      // Skips just this row, so named[0] is sure to exist and the remaining rows are still
      // checked.
      if (named.size() != 1) continue;
      // A choice is picked from a list, so it has no maximum to overstep and is not counted among
      // the numbers.
      if (f.kind == layout::FieldKind::kChoice) {
        EXPECT_NE(qobject_cast<QComboBox*>(named[0]), nullptr);
        continue;
      }
      ++numbers;
      auto* field = qobject_cast<QLineEdit*>(named[0]);
      EXPECT_NE(field, nullptr);
      if (!field) continue;
      bringIntoView(e.form, field);
      // The limit itself must pass and the next value must fail. With a maximum of 99, 99 stays
      // without a message, while 100 brings the message naming 0～99 and the field falls back to 0.
      for (const std::int32_t value : {f.max, f.max + 1}) {
        e.ui.messages.clear();
        // The check runs on leaving, so the field must hold the focus before Leave can take it
        // away.
        field->setFocus(Qt::OtherFocusReason);
        field->setText(QString::number(value));
        e.Leave(field);
        if (value <= f.max) {
          EXPECT_EQ(e.ui.Texts(), QStringList{});
          EXPECT_EQ(field->text(), QString::number(value));
        } else {
          EXPECT_EQ(e.ui.Texts(), QStringList{QStringLiteral("値が無効です。有効値は（0～%1）です。").arg(f.max)});
          EXPECT_EQ(field->text(), "0");
        }
      }
    }
  }
  // And no field beyond the rows.
  int edits = 0;
  // An editable combo box has a line edit inside it that is found here as well; the name prefix
  // keeps it out of the count.
  for (const QLineEdit* edit : e.form.template findChildren<QLineEdit*>())
    if (edit->objectName().startsWith(QStringLiteral("Edit"))) ++edits;
  EXPECT_EQ(edits, numbers);
}

}  // namespace

TEST(FieldRows, EveryRowOfTheStatusEditorIsBoundOnceAndCheckedWithItsMaximum) {
  ExpectEveryRowBoundOnce<editors::TForm2>(
      {layout::kCharacterFields, layout::kPurseFields}, [](editors::TForm2& form, QLineEdit*) {
        // The protagonist's tab shows every field, the calendar and purse as well.
        QTabBar* bar = form.TabControl1->Tabs();
        // The first row switches the tab; for later rows it is already current and no click is
        // sent.
        if (bar->currentIndex() != layout::kProtagonist)
          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(layout::kProtagonist).center());
      });
}

TEST(FieldRows, EveryRowOfTheItemEditorIsBoundOnceAndCheckedWithItsMaximum) {
  ExpectEveryRowBoundOnce<editors::TForm3>({layout::kJewels, layout::kItems}, [](editors::TForm3& form, QLineEdit* field) {
    // The page is two levels above the field, which sits in a container of its own on it.
    const QWidget* page = field->parentWidget()->parentWidget();
    const std::pair<QWidget*, QPushButton*> pages[] = {{form.TabControl1, form.Button7}, {form.TabControl2, form.Button8},
                                                       {form.TabControl3, form.Button9}, {form.TabControl4, form.Button10}};
    // Only the button paired with the field's own page is clicked, and only while it is enabled.
    for (const auto& [p, button] : pages)
      if (p == page && button->isEnabled()) QTest::mouseClick(button, Qt::LeftButton);
  });
}
