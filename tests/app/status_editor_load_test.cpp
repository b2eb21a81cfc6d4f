// Loading a save into the status editor: what shows before the first load and after it, the
// name as the platform writes it, Cancel in the open dialog, and a name that is no file yet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "editors/Unit2.h"
#include "forms/tab_control.h"
#include "support/editor_window.h"

using namespace mirut;
using editors::TForm2;
using Editor = test::EditorWindow<TForm2>;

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
  e.Load(QString::fromStdString(e.save).replace(u'\\', u'/').toStdString());
  ASSERT_EQ(e.ui.openRequests.size(), 1u);
  EXPECT_EQ(e.ui.openRequests[0].filter, "セーブデータ（MIRUT*.DAT）|mirut*.dat");
  EXPECT_EQ(e.ui.openRequests[0].fileName, "");
  EXPECT_TRUE(e.ui.messages.empty());
  EXPECT_TRUE(f.TabControl1->isVisible());
  EXPECT_TRUE(f.Panel2->isVisible());
  EXPECT_FALSE(f.Panel1->isVisible());
  EXPECT_TRUE(f.Button2->isEnabled());
  EXPECT_TRUE(f.Button3->isEnabled());
  EXPECT_EQ(f.StatusText(), QString::fromStdString(e.save));
  EXPECT_EQ(f.QevFileDump1.FileName, e.save);
  EXPECT_EQ(f.Edit1->text(), QString::number(test::GetLE(e.original, test::kBlockOf[0] + 4, 2)));
  EXPECT_EQ(f.ComboBox1->currentIndex(), 0);
  EXPECT_EQ(f.ComboBox1->currentText(), "未登場");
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
    EXPECT_EQ(e.form.QevFileDump1.GetSize(), loaded ? e.original.size() : 0u);
    if (!loaded) continue;

    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
    std::string expected = e.original;
    test::PutLE(expected, test::kBlockOf[2] + 4, 2, 11);
    EXPECT_EQ(e.OnDisk(), expected);
    EXPECT_EQ(e.Backup(), e.original);
  }
}

TEST(StatusEditor, ANewFileNameIsNotLoadedButWrittenFromTheImage) {
  Editor e;
  e.Load();
  e.Type(e.form.Edit1, "42");
  const std::string fresh = e.dir.File("MIRUT09.DAT");
  e.Load(fresh);
  EXPECT_EQ(e.ui.Texts(), QStringList{QString::fromStdString("ﾌｧｲﾙ " + fresh + " は開けません")});
  EXPECT_EQ(e.form.StatusText(), QString::fromStdString(fresh));
  EXPECT_EQ(e.form.Edit1->text(), "42");

  e.ui.messages.clear();
  e.Write();
  EXPECT_EQ(e.ui.Texts(), QStringList{test::kWritten});
  std::string expected = e.original;
  expected[8404] = 42;
  expected[8405] = 0;
  EXPECT_EQ(test::ReadAll(fresh), expected);
  EXPECT_EQ(e.OnDisk(), e.original);
}

