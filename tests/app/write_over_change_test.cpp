// "ファイル書き込み" of a save that changed on disk since it was loaded (the game saved
// meanwhile), in both editors: the question before the .BAK, its three answers (read it again,
// write over it, nothing), a save removed meanwhile, a file made meanwhile at a typed name, and
// no question for a save that is as it was loaded or last written.
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "components/backup_history.h"
#include "forms/ui_seam.h"
#include "platform/folders.h"
#include "support/editor_window.h"
#include "support/fake_ui.h"
#include "support/file_time.h"

using namespace mirut;
using forms::MsgButtons;

namespace {

namespace fs = std::filesystem;

// The game's save, written while the editor held the one it had loaded (its time a whole second,
// so that it can be set back as it was).
struct Meanwhile {
  const char* name;
  std::function<std::string(const std::string& file, const std::string& loaded)> change;  // -> the new bytes
};

const Meanwhile kChanges[] = {
    {"longer", [](const std::string& file, const std::string& loaded) {
       test::WriteAll(file, loaded + "more");
       return loaded + "more";
     }},
    {"other bytes, the same size and time", [](const std::string& file, const std::string& loaded) {
       const auto when = fs::last_write_time(file);
       std::string other = loaded;
       other[test::kBlockOf[0] + 4] = static_cast<char>(other[test::kBlockOf[0] + 4] ^ 1);  // マリエ's 体力
       other[4400] = static_cast<char>(other[4400] ^ 1);                                     // アメシスト
       test::WriteAll(file, other);
       fs::last_write_time(file, when);
       return other;
     }},
    {"touched alone", [](const std::string& file, const std::string& loaded) {
       fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
       return loaded;
     }},
};

const QStringList kAnswers = {QStringLiteral("再読み込み"), QStringLiteral("上書き"), QStringLiteral("中止")};
// The buttons that bear them, as the seam answers with them.
constexpr forms::MsgAnswer kReadAgain = forms::MsgAnswer::Yes;
constexpr forms::MsgAnswer kWriteOver = forms::MsgAnswer::No;
constexpr forms::MsgAnswer kNothing = forms::MsgAnswer::Cancel;

QString ChangedQuestionStart(const std::string& file) {
  return QStringLiteral("ファイル「%1」は、読み込んだ後にほかのプログラムで書き換えられています"
                        "（ゲームがセーブしたのかもしれません）。\n今のファイル: ")
      .arg(QString::fromStdString(file));
}

const QString kQuestionEnd = QStringLiteral(
    "このまま書き込むと、そのファイルの内容は失われます"
    "（書き込む前のファイルは、いつものように .BAK とバックアップ履歴に残ります）。\n"
    "\n再読み込み: 今のファイルを読み込み直します。このウィンドウで変えた値は捨てられます。\n"
    "上書き: このウィンドウの内容で書き込みます。\n"
    "中止: 何も書き込みません。");

template <class Form>
void ExpectTheChangeQuestion(const test::FakeUi::Shown& q, const QString& start) {
  EXPECT_TRUE(q.text.startsWith(start)) << q.text.toStdString();
  EXPECT_TRUE(q.text.endsWith(kQuestionEnd)) << q.text.toStdString();
  EXPECT_EQ(q.caption, QStringLiteral("書き込み確認"));
  EXPECT_EQ(q.icon, forms::MsgIcon::Warning);
  EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(q.buttonTexts, kAnswers);
  EXPECT_EQ(q.defaultAnswer, kNothing);
}

template <class Form>
bool NothingBackedUp(const test::EditorWindow<Form>& w) {
  return !platform::RegularFileSize(w.Bak()) && BackupHistory().List(w.save).empty();
}

}  // namespace

template <class Form>
class WriteOverChange : public ::testing::Test {};
TYPED_TEST_SUITE(WriteOverChange, test::Editors, test::EditorName);

TYPED_TEST(WriteOverChange, AChangedSaveIsAskedAboutAndTheDefaultWritesNothing) {
  for (const Meanwhile& m : kChanges) {
    SCOPED_TRACE(m.name);
    test::EditorWindow<TypeParam> w;
    test::ToWholeSecond(w.save);
    w.Load();
    w.Edit(1)->setText(QStringLiteral("7"));
    const std::string now = m.change(w.save, w.original);
    w.Write();
    ASSERT_EQ(w.ui.messages.size(), 1u) << w.ui.Texts().join(u'|').toStdString();
    ExpectTheChangeQuestion<TypeParam>(w.ui.messages[0], ChangedQuestionStart(w.save));
    EXPECT_EQ(w.OnDisk(), now);
    EXPECT_TRUE(NothingBackedUp(w));
    EXPECT_EQ(w.Edit(1)->text(), "7");
  }
}

TYPED_TEST(WriteOverChange, OverwritingWritesTheWindowAndKeepsWhatItReplaced) {
  test::EditorWindow<TypeParam> w;
  test::ToWholeSecond(w.save);
  w.Load();
  w.Edit(1)->setText(QStringLiteral("7"));
  const std::string now = kChanges[1].change(w.save, w.original);
  w.ui.answers.push_back(kWriteOver);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 2u);
  EXPECT_EQ(w.ui.messages[1].text, test::kWritten);
  const std::string written = w.OnDisk();
  EXPECT_EQ(written, test::ImageBytes(w.form.QevFileDump1));
  EXPECT_NE(written, now);
  EXPECT_EQ(w.Backup(), now);
  const auto history = BackupHistory().List(w.save);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(test::ReadAll(history[0].path), now);
}

TYPED_TEST(WriteOverChange, ReadingAgainShowsTheNewSaveThrowsTheEditsAwayAndWritesNothing) {
  test::EditorWindow<TypeParam> w;
  test::ToWholeSecond(w.save);
  w.Load();
  const QString loaded = w.Edit(1)->text();
  w.Edit(1)->setText(QStringLiteral("7"));
  const std::string now = kChanges[1].change(w.save, w.original);
  w.ui.answers.push_back(kReadAgain);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 1u) << w.ui.Texts().join(u'|').toStdString();
  EXPECT_EQ(test::ImageBytes(w.form.QevFileDump1), now);
  EXPECT_NE(w.Edit(1)->text(), loaded);  // the game's value, neither the loaded one nor the 7
  EXPECT_NE(w.Edit(1)->text(), "7");
  EXPECT_EQ(w.OnDisk(), now);
  EXPECT_TRUE(NothingBackedUp(w));
  // What was read again is what the next write compares with.
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 2u);
  EXPECT_EQ(w.ui.messages[1].text, test::kWritten);
  EXPECT_EQ(w.Backup(), now);
}

TYPED_TEST(WriteOverChange, ASaveAsLoadedOrAsLastWrittenIsWrittenWithoutAQuestion) {
  test::EditorWindow<TypeParam> w;
  w.Load();
  w.Write();
  w.Edit(1)->setText(QStringLiteral("7"));
  w.Write();
  EXPECT_EQ(w.ui.Texts(), QStringList({test::kWritten, test::kWritten}));
  EXPECT_EQ(w.OnDisk(), test::ImageBytes(w.form.QevFileDump1));
}

TYPED_TEST(WriteOverChange, ASaveRemovedSinceLoadingIsMadeAgainOnlyOnYes) {
  test::EditorWindow<TypeParam> w;
  w.Load();
  fs::remove(w.save);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 1u);
  const auto& q = w.ui.messages[0];
  EXPECT_EQ(q.text, QStringLiteral("ファイル「%1」は、読み込んだ後に削除されたか、名前が変えられています。\n"
                                   "書き込むと、このウィンドウの内容でファイルを作り直します。\n"
                                   "\n書き込みますか？")
                        .arg(QString::fromStdString(w.save)));
  EXPECT_EQ(q.buttons, MsgButtons::YesNo);
  EXPECT_EQ(q.defaultAnswer, forms::MsgAnswer::No);
  EXPECT_FALSE(platform::RegularFileSize(w.save));
  EXPECT_TRUE(NothingBackedUp(w));

  w.ui.answers.push_back(forms::MsgAnswer::Yes);
  w.Write();
  ASSERT_EQ(w.ui.messages.size(), 3u);
  EXPECT_EQ(w.ui.messages[2].text, test::kWritten);
  EXPECT_EQ(w.OnDisk(), w.original);
}

// A name typed into the dialog that names no file: the load fails, and the write makes the
// file from what the window holds, unless someone made one there meanwhile.
TYPED_TEST(WriteOverChange, ATypedNameIsComparedWithWhatWasThereWhenItWasChosen) {
  for (const bool madeMeanwhile : {false, true}) {
    SCOPED_TRACE(madeMeanwhile ? "made meanwhile" : "still not there");
    test::EditorWindow<TypeParam> w;
    w.Load();
    const std::string typed = w.dir.File("MIRUT02.DAT");
    w.Load(typed);
    ASSERT_EQ(w.ui.messages.size(), 1u);  // it cannot be opened
    if (madeMeanwhile) test::WriteAll(typed, "the game's own");
    w.Write();
    ASSERT_EQ(w.ui.messages.size(), 2u);
    if (madeMeanwhile) {
      ExpectTheChangeQuestion<TypeParam>(
          w.ui.messages[1],
          QStringLiteral("ファイル「%1」は、名前を選んだときにはありませんでしたが、"
                         "その後にほかのプログラムが作っています。\n今のファイル: 14 バイト、")
              .arg(QString::fromStdString(typed)));
      EXPECT_EQ(test::ReadAll(typed), "the game's own");
    } else {
      EXPECT_EQ(w.ui.messages[1].text, test::kWritten);
      EXPECT_EQ(test::ReadAll(typed), w.original);
    }
  }
}

namespace {

// Does something the moment the next question is shown (the game saves while the person reads
// it), then answers as the window's FakeUi does.
class WhileAsking : public forms::UiSeam {
 public:
  WhileAsking(test::FakeUi& ui, std::function<void()> meanwhile) : ui_(ui), meanwhile_(std::move(meanwhile)) {
    forms::SetUi(this);
  }
  ~WhileAsking() override { forms::SetUi(&ui_); }
  forms::MsgAnswer ShowMessageBox(QWidget* parent, const forms::MessageRequest& request) override {
    if (meanwhile_) std::exchange(meanwhile_, nullptr)();
    return ui_.ShowMessageBox(parent, request);
  }
  forms::OpenFileResult OpenFile(QWidget* parent, const forms::OpenFileRequest& request) override {
    return ui_.OpenFile(parent, request);
  }
  void ShowHelp(QWidget* parent, const QString& file, int context) override { ui_.ShowHelp(parent, file, context); }

 private:
  test::FakeUi& ui_;
  std::function<void()> meanwhile_;
};

bool SomeCopyHolds(const std::string& save, const std::string& bytes) {
  for (const auto& c : BackupHistory().List(save))
    if (test::ReadAll(c.path) == bytes) return true;
  return false;
}

}  // namespace

// No .BAK, so the write is asked about; the game saves while the question is open. The write
// finds it and asks the change question instead of writing over it; the game's save is kept.
TYPED_TEST(WriteOverChange, AGameSaveDuringTheQuestionIsAskedAboutAndKept) {
  const struct {
    const char* name;
    std::vector<forms::MsgAnswer> answers;  // the write's Yes, then the change question's, then any more
    bool written;
  } cases[] = {
      {"nothing", {forms::MsgAnswer::Yes, kNothing}, false},
      {"write over it", {forms::MsgAnswer::Yes, kWriteOver, forms::MsgAnswer::Yes}, true},
      {"read it again", {forms::MsgAnswer::Yes, kReadAgain}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::EditorWindow<TypeParam> w;
    ASSERT_TRUE(platform::MakeFolders(w.Bak() + platform::PathSeparator() + "inside"));
    test::ToWholeSecond(w.save);
    w.Load();
    w.Edit(1)->setText(QStringLiteral("7"));
    std::string games;
    {
      WhileAsking seam(w.ui, [&] { games = kChanges[0].change(w.save, w.original); });
      w.ui.answers.assign(c.answers.begin(), c.answers.end());
      w.Write();
    }
    ASSERT_GE(w.ui.messages.size(), 2u) << w.ui.Texts().join(u'|').toStdString();
    EXPECT_TRUE(w.ui.messages[0].text.contains(QStringLiteral("バックアップ履歴に保存してあります。")))
        << w.ui.messages[0].text.toStdString();
    ExpectTheChangeQuestion<TypeParam>(w.ui.messages[1], ChangedQuestionStart(w.save));
    EXPECT_EQ(w.ui.Texts().contains(test::kWritten), c.written) << w.ui.Texts().join(u'|').toStdString();
    EXPECT_TRUE(SomeCopyHolds(w.save, games)) << "the game's save has no copy";
    EXPECT_TRUE(SomeCopyHolds(w.save, w.original));
    if (c.written) {
      EXPECT_EQ(w.OnDisk(), test::ImageBytes(w.form.QevFileDump1));
      EXPECT_NE(w.OnDisk(), games);
    } else {
      EXPECT_EQ(w.OnDisk(), games);
    }
  }
}
