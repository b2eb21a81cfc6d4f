// "ファイル書き込み" in both editors: the .BAK, the copy in the backup history, the question
// when a save that exists got no .BAK (after No the edits stay out of the image), and a .BAK
// of the file being written, never of the one before it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "components/backup_history.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/ui_seam.h"
#include "platform/folders.h"
#include "support/editor_window.h"
#include "support/image.h"

using namespace mirut;
using forms::MsgButtons;
using forms::MsgIcon;

namespace {

// A folder in the .BAK's place: the copy cannot replace it, the save can still be written.
template <class Form>
void BlockTheBak(const test::EditorWindow<Form>& w) {
  ASSERT_TRUE(platform::MakeFolders(w.Bak() + platform::PathSeparator() + "inside"));
}

template <class Form>
std::vector<BackupHistory::Copy> History(const test::EditorWindow<Form>& w) {
  return BackupHistory().List(w.save);
}

template <class Form>
void EditTheFirstField(test::EditorWindow<Form>& w) { w.Edit(1)->setText(QStringLiteral("7")); }

template <class Form>
class WriteBack : public ::testing::Test {};
TYPED_TEST_SUITE(WriteBack, test::Editors, test::EditorName);

TYPED_TEST(WriteBack, NoBakMeansAQuestionWhoseDefaultNoWritesNothing) {
  test::EditorWindow<TypeParam> w;
  BlockTheBak(w);
  w.Load(w.save);
  EditTheFirstField(w);
  w.Write();  // the question gets its default answer
  ASSERT_EQ(w.ui.messages.size(), 1u) << w.ui.Texts().join(u'|').toStdString();
  const auto& q = w.ui.messages[0];
  EXPECT_EQ(q.buttons, MsgButtons::YesNo);
  EXPECT_EQ(q.defaultAnswer, forms::MsgAnswer::No);
  EXPECT_EQ(q.icon, MsgIcon::Warning);
  EXPECT_EQ(q.caption, "書き込み確認");
  const auto history = History(w);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(q.text, QStringLiteral("バックアップファイル「%1」を作成できませんでした。\n"
                                   "書き込む前のデータは、バックアップ履歴に保存してあります。\n%2\n"
                                   "\nこのまま書き込みますか？")
                        .arg(QString::fromStdString(w.Bak()), QString::fromStdString(history[0].path)));
  EXPECT_EQ(test::ReadAll(w.save), w.original);
  EXPECT_EQ(test::ReadAll(history[0].path), w.original);
}

// No leaves the save's image as it was loaded: クリアー then shows the loaded values again, and
// the edits never reach the file.
TYPED_TEST(WriteBack, NoToTheQuestionKeepsTheEditsOutOfTheImage) {
  test::EditorWindow<TypeParam> w;
  BlockTheBak(w);
  w.Load(w.save);
  const std::string loaded = w.Edit(1)->text().toStdString();
  EditTheFirstField(w);
  ASSERT_NE(w.Edit(1)->text().toStdString(), loaded);
  w.ui.answers.push_back(forms::MsgAnswer::No);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(w.ui.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(test::ByteDifferences(w.original, test::ImageBytes(w.form.QevFileDump1)), "");
  w.Click(w.form.Button2);
  EXPECT_EQ(w.Edit(1)->text().toStdString(), loaded);
  EXPECT_EQ(test::ByteDifferences(w.original, w.OnDisk()), "");
  EXPECT_EQ(w.ui.messages.size(), 1u);
}

TYPED_TEST(WriteBack, YesWritesWithTheHistoryCopyAsTheOnlyBackup) {
  test::EditorWindow<TypeParam> w;
  BlockTheBak(w);
  w.Load(w.save);
  EditTheFirstField(w);
  w.ui.answers.push_back(forms::MsgAnswer::Yes);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 2u);
  EXPECT_EQ(w.ui.messages[1].text, test::kWritten);
  const std::string written = test::ReadAll(w.save);
  EXPECT_NE(written, w.original);
  EXPECT_EQ(written, test::ImageBytes(w.form.QevFileDump1));
  const auto history = History(w);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(test::ReadAll(history[0].path), w.original);
}

TYPED_TEST(WriteBack, WithNoHistoryEitherTheQuestionSaysTheOldDataWouldBeGone) {
  test::EditorWindow<TypeParam> w;
  BlockTheBak(w);
  // The user's data folder cannot be made: a file stands where it would be.
  const std::string blocked = w.dir.File("data");
  test::WriteAll(blocked, "a file");
  for (const char* var : {"XDG_DATA_HOME", "LOCALAPPDATA"}) qputenv(var, QByteArray::fromStdString(blocked));
  w.Load(w.save);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 1u);
  const QString text = w.ui.messages[0].text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("バックアップファイル「%1」を作成できませんでした。\n"
                                             "バックアップ履歴にも保存できませんでした（履歴フォルダ「")
                                  .arg(QString::fromStdString(w.Bak()))))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral("」を作成できません。）。\n書き込むと、書き込む前のデータには戻せません。\n"
                                           "\nこのまま書き込みますか？")))
      << text.toStdString();
  EXPECT_EQ(test::ReadAll(w.save), w.original);
}

TYPED_TEST(WriteBack, NoQuestionWhenTheBakWasMadeOrThereWasNoSave) {
  test::EditorWindow<TypeParam> w;
  w.Load(w.save);
  EditTheFirstField(w);
  w.Write();
  EXPECT_EQ(w.ui.Texts(), QStringList{test::kWritten});
  EXPECT_EQ(test::ReadAll(w.Bak()), w.original);
  ASSERT_EQ(History(w).size(), 1u);
  EXPECT_EQ(test::ReadAll(History(w)[0].path), w.original);

  // A name typed in as new: nothing to back up, nothing to ask.
  const std::string fresh = w.dir.File("MIRUT09.DAT");
  w.Load(fresh);
  w.ui.messages.clear();
  w.Write();
  EXPECT_EQ(w.ui.Texts(), QStringList{test::kWritten});
  EXPECT_EQ(test::ReadAll(fresh), test::ImageBytes(w.form.QevFileDump1));
}

// The .BAK's name is derived afresh for every write: MIRUT02's backup must not land on
// MIRUT01.BAK, which still holds MIRUT01 as it was; and each file holds what was written to it.
TYPED_TEST(WriteBack, EachWriteBacksUpTheFileItWrites) {
  test::EditorWindow<TypeParam> w;
  const std::string second = w.dir.File("MIRUT02.DAT");
  std::string secondOriginal = test::SaveBytes();
  secondOriginal[100] = static_cast<char>(secondOriginal[100] ^ 1);
  test::WriteAll(second, secondOriginal);
  w.Load(w.save);
  EditTheFirstField(w);
  w.Write();
  const std::string firstWritten = test::ImageBytes(w.form.QevFileDump1);
  w.Load(second);
  w.Edit(1)->setText(QStringLiteral("8"));
  w.Write();
  const std::string secondWritten = test::ImageBytes(w.form.QevFileDump1);
  EXPECT_EQ(w.ui.Texts(), (QStringList{test::kWritten, test::kWritten}));
  EXPECT_NE(firstWritten, w.original);
  EXPECT_NE(secondWritten, secondOriginal);
  EXPECT_EQ(test::ByteDifferences(firstWritten, test::ReadAll(w.save)), "");
  EXPECT_EQ(test::ByteDifferences(secondWritten, test::ReadAll(second)), "");
  EXPECT_EQ(test::ReadAll(w.Bak()), w.original);
  EXPECT_EQ(test::ReadAll(w.dir.File("MIRUT02.BAK")), secondOriginal);
  ASSERT_EQ(BackupHistory().List(second).size(), 1u);
  EXPECT_EQ(test::ReadAll(BackupHistory().List(second)[0].path), secondOriginal);
}

// The .BAK was made, the history cannot take a copy: written, and the second line says so.
TYPED_TEST(WriteBack, AHistoryThatCannotTakeACopyIsSaidUnderTheWrittenMessage) {
  test::EditorWindow<TypeParam> w;
  const std::string blocked = w.dir.File("data");
  test::WriteAll(blocked, "a file");
  for (const char* var : {"XDG_DATA_HOME", "LOCALAPPDATA"}) qputenv(var, QByteArray::fromStdString(blocked));
  w.Load(w.save);
  EditTheFirstField(w);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 1u) << w.ui.Texts().join(u'|').toStdString();
  const QString text = w.ui.messages[0].text;
  EXPECT_TRUE(text.startsWith(test::kWritten + QStringLiteral("\n書き込む前のデータをバックアップ履歴に保存できませんでした（")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromStdString(blocked))) << text.toStdString();
  EXPECT_EQ(test::ReadAll(w.save), test::ImageBytes(w.form.QevFileDump1));
  EXPECT_EQ(test::ReadAll(w.Bak()), w.original);
}

}  // namespace
