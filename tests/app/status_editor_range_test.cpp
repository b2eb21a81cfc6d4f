// Leaving a field of the status editor: the range check and its message, which comes before the
// click that left the field acts (and may take that click's release), and text that is not an
// integer, which is reported, kept, and stops a write or a tab change at its field.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "editors/Unit2.h"
#include "forms/tab_control.h"
#include "support/editor_window.h"
#include "support/image.h"

using namespace mirut;
using editors::TForm2;
using forms::MsgIcon;
using Editor = test::EditorWindow<TForm2>;

TEST(StatusEditor, LeavingAFieldChecksItsRange) {
  Editor e;
  e.Load();
  e.ClickTab(3);
  TForm2& f = e.form;
  const struct {
    QLineEdit* field;
    int max;
  } cases[] = {
      {f.Edit1, 999},  {f.Edit2, 999},  {f.Edit3, 999},  {f.Edit4, 999},       {f.Edit5, 999},
      {f.Edit6, 99999}, {f.Edit7, 999}, {f.Edit8, 999},  {f.Edit9, 999},       {f.Edit10, 12},
      {f.Edit11, 31},  {f.Edit12, 10},  {f.Edit13, 10},  {f.Edit14, 99999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->objectName().toStdString());
    e.ui.messages.clear();
    e.Type(c.field, QString::number(c.max));
    e.Leave(c.field);
    EXPECT_TRUE(e.ui.messages.empty());
    EXPECT_EQ(c.field->text(), QString::number(c.max));

    for (const QString& bad : {QString::number(c.max + 1), QStringLiteral("-1")}) {
      SCOPED_TRACE(bad.toStdString());
      e.ui.messages.clear();
      e.Type(c.field, bad);
      e.Leave(c.field);
      EXPECT_EQ(e.ui.Texts(), QStringList{QStringLiteral("値が無効です。有効値は（0～%1）です。").arg(c.max)});
      for (const auto& m : e.ui.messages) {
        EXPECT_EQ(m.caption, "入力確認");
        EXPECT_EQ(m.icon, MsgIcon::Information);
      }
      EXPECT_EQ(c.field->text(), "0");
    }
  }
}

TEST(StatusEditor, AClickOnAnotherControlChecksTheFieldBeforeTheClickActs) {
  Editor e;
  e.Load();
  // Another field.
  e.Type(e.form.Edit1, "1000");
  QTest::mouseClick(e.form.Edit2, Qt::LeftButton);
  EXPECT_EQ(e.ui.Texts(), QStringList{"値が無効です。有効値は（0～999）です。"});
  EXPECT_EQ(e.form.Edit1->text(), "0");

  // A tab: the corrected value is what the tab change stores.
  e.ui.messages.clear();
  e.Type(e.form.Edit1, "1000");
  e.ClickTab(1);
  EXPECT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 1);
  e.Write();
  EXPECT_EQ(test::GetLE(e.OnDisk(), test::kBlockOf[0] + 4, 2), 0u);

  // A button: the check comes first, then the button does its work.
  e.ui.messages.clear();
  e.Type(e.form.Edit2, "1000");
  QTest::mouseClick(e.form.Button2, Qt::LeftButton);
  EXPECT_EQ(e.ui.Texts(), QStringList{"値が無効です。有効値は（0～999）です。"});
  EXPECT_EQ(e.form.Edit2->text(), QString::number(test::GetLE(e.original, test::kBlockOf[1] + 8, 2))) << "クリアー ran after the check";
}


namespace {

// Shows each message as a real modal window, on which the user lets the mouse button go and
// presses OK.
struct ModalUi : test::FakeUi {
  forms::MsgAnswer ShowMessageBox(QWidget* parent, const forms::MessageRequest& r) override {
    QDialog box(parent);
    test::WhenModal([](QWidget* w) {
      QTest::mouseRelease(w, Qt::LeftButton);
      static_cast<QDialog*>(w)->accept();
    });
    box.exec();
    return FakeUi::ShowMessageBox(parent, r);
  }
};

}  // namespace

// The press on the button waits while the message is up and its release goes to the message,
// so that click does not happen (the person sees the corrected field first); the button must not
// be left pushed down, and the next click is an ordinary one.
TEST(StatusEditor, AClickWhoseMessageTookItsReleaseIsDroppedAndLeavesNoButtonDown) {
  Editor e;
  e.Load();
  ModalUi modal;
  e.Type(e.form.Edit1, "1000");
  int clicks = 0;
  QObject::connect(e.form.Button2, &QPushButton::clicked, [&] { ++clicks; });
  QTest::mousePress(e.form.Button2, Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_FALSE(e.form.Button2->isDown());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(e.form.Edit1->text(), "0") << "クリアー must not have run";
  QTest::mouseClick(e.form.Button2, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(e.form.Edit1->text(), QString::number(test::GetLE(e.original, test::kBlockOf[0] + 4, 2)));
}

TEST(StatusEditor, TextThatIsNotAnIntegerIsReportedKeptAndStopsTheWrite) {
  for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("   ")}) {
    SCOPED_TRACE(text.toStdString());
    Editor e;
    e.Load();
    const QString trimmed = text.trimmed();
    const QString report = QStringLiteral("'%1' は整数ではありません.").arg(trimmed);
    e.Type(e.form.Edit1, "5");
    e.Type(e.form.Edit3, text);
    e.Leave(e.form.Edit3);
    EXPECT_EQ(e.ui.Texts(), QStringList{report});
    for (const auto& m : e.ui.messages) {
      EXPECT_EQ(m.caption, "Mirut_e");
      EXPECT_EQ(m.icon, MsgIcon::Stop);
    }
    EXPECT_EQ(e.form.Edit3->text(), text);

    e.ui.messages.clear();
    e.Write();
    EXPECT_EQ(e.ui.Texts(), QStringList{report}) << "no success message, the write stopped";
    EXPECT_EQ(e.OnDisk(), e.original);
    EXPECT_EQ(e.Backup(), e.original) << "the backup is made before the fields are stored";
    // The fields before the bad one are in the image, the ones after it are not.
    e.form.QevFileDump1.Offset = 0;
    EXPECT_EQ(e.form.QevFileDump1.GetDataAsUShort(test::kBlockOf[0] + 4), 5u);
    EXPECT_EQ(e.form.Edit3->text(), text);
  }
}

TEST(StatusEditor, ATabChangeStoppedByBadTextPutsTheTabBack) {
  Editor e;
  e.Load();
  e.Type(e.form.Edit1, "6");
  e.Type(e.form.Edit3, "abc");
  e.Type(e.form.Edit4, "7");  // after the bad field: not stored
  e.ui.messages.clear();
  e.ClickTab(2);
  EXPECT_EQ(e.ui.Texts(), QStringList{"'abc' は整数ではありません."});
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 0);
  EXPECT_EQ(e.form.Edit3->text(), "abc");
  EXPECT_EQ(e.form.Edit4->text(), "7");
  EXPECT_TRUE(e.form.Panel2->isVisible());
  const std::string image = test::ImageBytes(e.form.QevFileDump1);
  EXPECT_EQ(test::GetLE(image, test::kBlockOf[0] + 4, 2), 6u);
  EXPECT_EQ(test::GetLE(image, test::kBlockOf[0] + 40, 2), test::GetLE(e.original, test::kBlockOf[0] + 40, 2));

  // Corrected, the next tab change goes through and the values belong to the first tab.
  e.Type(e.form.Edit3, "8");
  e.ClickTab(2);
  EXPECT_EQ(e.form.TabControl1->TabIndex(), 2);
  e.ClickTab(0);
  EXPECT_EQ(e.form.Edit3->text(), "8");
  EXPECT_EQ(e.form.Edit4->text(), "7");
}

