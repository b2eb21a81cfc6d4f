#pragma once

// One editor window (the status or the item editor) shown and active over a save of its own, in
// a home of its own, its dialogs answered by a FakeUi; driven as a person drives it. Also the
// pair of both editors for typed tests.
#include <gtest/gtest.h>

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/tab_control.h"
#include "support/fake_ui.h"
#include "support/save_bytes.h"
#include "support/temp_dir.h"

namespace mirut::test {

// The form's control of that name, checked to stand in the control named parent ("": the form
// itself); nullptr, the failure said, when either is missing.
inline QWidget* DesignedChild(QWidget& form, const char* name, const char* parent) {
  QWidget* control = form.findChild<QWidget*>(QString::fromUtf8(name));
  QWidget* holder = *parent ? form.findChild<QWidget*>(QString::fromUtf8(parent)) : &form;
  if (!control || !holder) {
    ADD_FAILURE() << "no control " << (control ? parent : name);
    return nullptr;
  }
  EXPECT_EQ(control->parentWidget(), holder) << name;
  return control;
}

// What a control shows as its text: a label's, an edit's, a button's, a group box's title.
inline QString ShownText(const QWidget* control) {
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* b = qobject_cast<const QPushButton*>(control)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(control)) return g->title();
  return {};
}

// What ファイル書き込み says once the file is written.
inline const QString kWritten = QStringLiteral("データを書き換えました。");

// The window itself as designed: its caption, its outer size, a face 12 pixels high, not bold.
template <class Form>
void ExpectTheDesignedWindow(const Form& form, int width, int height) {
  EXPECT_EQ(form.windowTitle(), QStringLiteral("ミルタリア"));
  EXPECT_EQ(form.Width(), width);
  EXPECT_EQ(form.Height(), height);
  EXPECT_EQ(form.font().pixelSize(), 12);
  EXPECT_FALSE(form.font().bold());
}

// Both editors, for a typed test of what they share; each run named after its editor.
using Editors = ::testing::Types<editors::TForm2, editors::TForm3>;
struct EditorName {
  template <class Form>
  static std::string GetName(int) {
    return std::is_same_v<Form, editors::TForm2> ? "StatusEditor" : "ItemEditor";
  }
};

template <class Form>
struct EditorWindow {
  IsolatedHome home;
  TempDir dir;
  FakeUi ui;
  Form form{nullptr};
  std::string save = dir.File("MIRUT01.DAT");
  std::string original;

  explicit EditorWindow(std::string bytes = SaveBytes()) : original(std::move(bytes)) {
    WriteAll(save, original);
    form.Show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // ファイル読み込み, the dialog answering with path.
  void Load(const std::string& path) {
    ui.files.push_back(QString::fromStdString(path));
    Click(form.Button1);
  }
  void Load() { Load(save); }
  // ファイル書き込み
  void Write() { Click(form.Button3); }

  QLineEdit* Edit(int n) const { return form.template findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(n)); }
  // Clicks into the field and replaces its text, as a person would.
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
  // The status editor's character tabs, clicked.
  void ClickTab(int tab) {
    QTabBar* bar = form.TabControl1->Tabs();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
  }

  // Which of the item editor's four pages show (ＪＥＷＥＬ, ＩＴＥＭ１, ＩＴＥＭ２, ＩＴＥＭ３).
  std::vector<bool> PagesShown() const {
    return {form.TabControl1->isVisible(), form.TabControl2->isVisible(), form.TabControl3->isVisible(),
            form.TabControl4->isVisible()};
  }

  std::string OnDisk() const { return ReadAll(save); }
  std::string Bak() const { return dir.File("MIRUT01.BAK"); }
  std::string Backup() const { return ReadAll(Bak()); }
};

}  // namespace mirut::test
