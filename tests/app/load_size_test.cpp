// "ファイル読み込み" of a file that cannot be a whole save, in both editors: too short to hold
// every field, or larger than any save. The question comes before a byte is read, and its
// default いいえ leaves the window as it was; はい, and every file within the bounds, load as
// always; a file that cannot be opened gets only the message it always got.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>

#include "forms/ui_seam.h"
#include "savefile/layout.h"
#include "support/editor_state.h"
#include "support/editor_window.h"
#include "support/messages.h"

using namespace mirut;
using test::EditorState;

namespace {

constexpr std::uint64_t kLargest = 16 * 1024 * 1024;

// A file of that size: mixed bytes, or for the large ones a file that is all hole.
std::string MakeFile(const test::TempDir& dir, std::uint64_t size) {
  const std::string path = dir.File("ODD.DAT");
  if (size < 100000) {
    test::WriteAll(path, test::PatternBytes(static_cast<std::size_t>(size)));
  } else {
    test::WriteAll(path, "");
    std::filesystem::resize_file(path, size);
  }
  return path;
}

QString SizeQuestion(const std::string& path, const char* size, bool shortFile) {
  return QStringLiteral("ファイル「%1」の大きさは %2 バイトです。\n"
                        "セーブデータは 9,642 バイト以上あり、16,777,216 バイト（16 MiB）を超えることはありません。\n")
             .arg(QString::fromStdString(path), QString::fromUtf8(size)) +
         (shortFile ? QStringLiteral("このまま読み込むと、ファイルにない項目は 0 と表示され、"
                                     "書き込むとその分がファイルに書き足されます。\n")
                    : QStringLiteral("このまま読み込むと、しばらく時間がかかり、ファイルと同じ大きさのメモリーを使います。\n")) +
         QStringLiteral("\nこのファイルを読み込みますか？");
}

}  // namespace

template <class Form>
class LoadSize : public ::testing::Test {};
TYPED_TEST_SUITE(LoadSize, test::Editors, test::EditorName);

TYPED_TEST(LoadSize, AFileThatCannotBeAWholeSaveIsAskedAboutAndNoLeavesTheWindowAsItWas) {
  const struct {
    std::uint64_t size;
    const char* shown;
  } cases[] = {{0, "0"}, {10, "10"}, {9641, "9,641"}, {kLargest + 1, "16,777,217"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::EditorWindow<TypeParam> w;
    w.Load();
    w.Edit(1)->setText(QStringLiteral("7"));  // typed, not yet stored
    const EditorState before = EditorState::Of(w.form);
    const std::string odd = MakeFile(w.dir, c.size);
    w.Load(odd);
    ASSERT_EQ(w.ui.messages.size(), 1u) << w.ui.Texts().join(u'|').toStdString();
    const auto& q = w.ui.messages[0];
    EXPECT_EQ(q.text, SizeQuestion(odd, c.shown, c.size < kLargest));
    EXPECT_EQ(q.caption, QStringLiteral("読み込み確認"));
    EXPECT_EQ(q.icon, forms::MsgIcon::Warning);
    EXPECT_EQ(q.buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(q.defaultAnswer, forms::MsgAnswer::No);
    EXPECT_EQ(EditorState::Of(w.form), before);
    // The next write goes where it went before, with what the window holds.
    w.Write();
    ASSERT_EQ(w.ui.messages.size(), 2u);
    EXPECT_EQ(w.ui.messages[1].text, test::kWritten);
    EXPECT_EQ(w.OnDisk(), test::ImageBytes(w.form.QevFileDump1));
    EXPECT_NE(w.OnDisk(), w.original);
  }
}

TYPED_TEST(LoadSize, YesLoadsTheFileAsItIs) {
  test::EditorWindow<TypeParam> w;
  const std::string odd = MakeFile(w.dir, 10);
  w.ui.answers.push_back(forms::MsgAnswer::Yes);
  w.Load(odd);
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(w.form.QevFileDump1.FileName, odd);
  EXPECT_EQ(w.form.StatusText(), QString::fromStdString(odd));
  EXPECT_TRUE(w.form.Button3->isEnabled());
  EXPECT_EQ(w.Edit(1)->text(), "0");  // its field lies beyond the file's end
  EXPECT_EQ(test::ImageBytes(w.form.QevFileDump1), test::PatternBytes(10));
}

TYPED_TEST(LoadSize, AFileWithinTheBoundsLoadsWithoutAQuestion) {
  for (const std::uint64_t size : {std::uint64_t{layout::kMinimumFileSize}, kLargest}) {
    SCOPED_TRACE(size);
    test::EditorWindow<TypeParam> w;
    const std::string file = MakeFile(w.dir, size);
    w.Load(file);
    EXPECT_TRUE(w.ui.messages.empty()) << w.ui.Texts().join(u'|').toStdString();
    EXPECT_EQ(w.form.QevFileDump1.GetSize(), size);
    EXPECT_EQ(w.form.StatusText(), QString::fromStdString(file));
  }
}

TYPED_TEST(LoadSize, AFileThatCannotBeOpenedGetsItsMessageAndNoQuestion) {
  test::EditorWindow<TypeParam> w;
  const std::string folder = w.dir.File("FOLDER.DAT");
  std::filesystem::create_directory(folder);
  for (const std::string& name : {w.dir.File("NONE.DAT"), folder}) {
    SCOPED_TRACE(name);
    w.ui.messages.clear();
    w.Load(name);
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, QString::fromStdString(test::CannotOpen(name)));
    EXPECT_EQ(w.ui.messages[0].buttons, forms::MsgButtons::Ok);
  }
}
