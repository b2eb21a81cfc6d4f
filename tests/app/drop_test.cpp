// A file dragged onto either editor, as the window system hands it over (enter, then drop, at a
// point of the window): one save is loaded as "ファイル読み込み" would load it, with the same
// questions and messages; several files or a folder are refused with a message; texts, web
// addresses and moves are not taken at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>
#include <filesystem>
#include <string>

#include "forms/ui_seam.h"
#include "support/editor_state.h"
#include "support/editor_window.h"
#include "support/messages.h"

using namespace mirut;
using test::EditorState;

namespace {

// Files as file managers drag them: their addresses, and the same as text.
QMimeData* FilesDrag(const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  QStringList text;
  for (const std::string& p : paths) {
    urls << QUrl::fromLocalFile(QString::fromStdString(p));
    text << urls.back().toString();
  }
  mime->setUrls(urls);
  mime->setText(text.join(u'\n'));
  return mime;
}

// Drags mime over the window to at (the window's centre by default) and drops it there, then
// lets the window act on it. True when the window took the drop.
template <class Form>
bool Drop(Form& form, QMimeData* mime, std::optional<QPoint> at = std::nullopt,
          Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
  std::unique_ptr<QMimeData> owned(mime);
  QWindow* window = form.windowHandle();
  const QPointF point = at ? QPointF(*at) : QPointF(form.width() / 2.0, form.height() / 2.0);
  QDragEnterEvent enter(point.toPoint(), offered, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  if (!enter.isAccepted()) return false;
  EXPECT_NE(enter.dropAction(), Qt::MoveAction);
  QDropEvent drop(point, offered, mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  EXPECT_NE(drop.dropAction(), Qt::MoveAction);
  QCoreApplication::processEvents();  // the load follows the drop
  return drop.isAccepted();
}

QString Native(const std::string& path) { return QDir::toNativeSeparators(QString::fromStdString(path)); }

}  // namespace

template <class Form>
class DropOnEditor : public ::testing::Test {};
TYPED_TEST_SUITE(DropOnEditor, test::Editors, test::EditorName);

TYPED_TEST(DropOnEditor, OneSaveDroppedIsLoadedAsFileLoadWouldLoadIt) {
  test::EditorWindow<TypeParam> w;
  ASSERT_TRUE(Drop(w.form, FilesDrag({w.save})));
  EXPECT_TRUE(w.ui.messages.empty()) << w.ui.Texts().join(u'|').toStdString();
  EXPECT_TRUE(w.ui.openRequests.empty());  // no dialog
  EXPECT_EQ(test::ImageBytes(w.form.QevFileDump1), w.original);
  EXPECT_EQ(w.form.StatusText(), Native(w.save));
  EXPECT_TRUE(w.form.Button2->isEnabled());
  EXPECT_TRUE(w.form.Button3->isEnabled());
  EXPECT_TRUE(w.form.TabControl1->isVisible());

  // As loaded through the dialog: the same window, field by field.
  {
    test::EditorWindow<TypeParam> loaded;
    loaded.Load();
    EditorState dropped = EditorState::Of(w.form), chosen = EditorState::Of(loaded.form);
    dropped.fileName = chosen.fileName = dropped.dialogName = chosen.dialogName = dropped.status = chosen.status = "";
    EXPECT_EQ(dropped, chosen);
  }
  forms::SetUi(&w.ui);  // the other window's fake went with it
  w.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));

  // A second save dropped onto a field replaces the first; the field takes no text from the drop.
  std::string other = w.original;
  const auto at = std::is_same_v<TypeParam, editors::TForm2> ? test::kBlockOf[0] + 4 : 4400;
  other[at] = 3;
  other[at + 1] = 0;
  const std::string second = w.dir.File("MIRUT02.DAT");
  test::WriteAll(second, other);
  ASSERT_TRUE(Drop(w.form, FilesDrag({second}), w.Edit(1)->mapTo(&w.form, w.Edit(1)->rect().center())));
  EXPECT_EQ(w.Edit(1)->text(), "3");
  EXPECT_EQ(w.form.StatusText(), Native(second));
  w.Write();
  EXPECT_EQ(w.ui.Texts(), QStringList{test::kWritten});
  EXPECT_EQ(test::ReadAll(second), other);
  EXPECT_EQ(test::ReadAll(w.dir.File("MIRUT02.BAK")), other);
  EXPECT_EQ(w.OnDisk(), w.original);
}

TYPED_TEST(DropOnEditor, SeveralFilesOrAFolderAreRefusedAndChangeNothing) {
  test::EditorWindow<TypeParam> w;
  w.Load();
  w.Edit(1)->setText(QStringLiteral("7"));
  const EditorState before = EditorState::Of(w.form);
  const std::string folder = w.dir.File("SAVES");
  std::filesystem::create_directory(folder);
  const struct {
    std::vector<std::string> files;
    QString message;
  } cases[] = {
      {{w.save, w.dir.File("MIRUT02.DAT")},
       QStringLiteral("2 個のファイルがドロップされました。\n"
                      "読み込めるのは 1 つだけです。セーブデータのファイルを 1 つだけドロップしてください。")},
      {{folder}, QStringLiteral("「%1」はフォルダーです。\n"
                                "フォルダーは読み込めません。セーブデータのファイルをドロップしてください。")
                     .arg(Native(folder))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    w.ui.messages.clear();
    EXPECT_TRUE(Drop(w.form, FilesDrag(c.files)));
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_EQ(w.ui.messages[0].text, c.message);
    EXPECT_EQ(w.ui.messages[0].buttons, forms::MsgButtons::Ok);
    EXPECT_EQ(EditorState::Of(w.form), before);
  }
}

TYPED_TEST(DropOnEditor, WhatIsNotALocalFileIsNotTaken) {
  test::EditorWindow<TypeParam> w;
  const EditorState before = EditorState::Of(w.form);
  auto text = [] {
    auto* m = new QMimeData;
    m->setText(QStringLiteral("MIRUT01.DAT"));
    return m;
  };
  auto web = [&w](bool withAFile) {
    auto* m = new QMimeData;
    QList<QUrl> urls{QUrl(QStringLiteral("https://example.com/MIRUT01.DAT"))};
    if (withAFile) urls << QUrl::fromLocalFile(QString::fromStdString(w.save));
    m->setUrls(urls);
    return m;
  };
  EXPECT_FALSE(Drop(w.form, text()));
  EXPECT_FALSE(Drop(w.form, web(false)));
  EXPECT_FALSE(Drop(w.form, web(true)));
  // Taken as a move, the file could be removed by the program it came from.
  EXPECT_FALSE(Drop(w.form, FilesDrag({w.save}), std::nullopt, Qt::MoveAction));
  EXPECT_TRUE(w.ui.messages.empty());
  EXPECT_EQ(EditorState::Of(w.form), before);
}

TYPED_TEST(DropOnEditor, ADroppedFileMeetsTheChecksOfFileLoad) {
  test::EditorWindow<TypeParam> w;
  w.Load();
  const EditorState before = EditorState::Of(w.form);
  const std::string shortFile = w.dir.File("SHORT.DAT");
  test::WriteAll(shortFile, "0123456789");
  EXPECT_TRUE(Drop(w.form, FilesDrag({shortFile})));
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_EQ(w.ui.messages[0].caption, QStringLiteral("読み込み確認"));
  EXPECT_EQ(EditorState::Of(w.form), before);  // its default いいえ

  const std::string missing = w.dir.File("NONE.DAT");
  EXPECT_TRUE(Drop(w.form, FilesDrag({missing})));
  ASSERT_EQ(w.ui.messages.size(), 2u);
  EXPECT_EQ(w.ui.messages[1].text, QString::fromStdString(test::CannotOpen(Native(missing).toStdString())));
  EXPECT_EQ(w.form.StatusText(), Native(missing));
}

// As a click on ファイル読み込み would, the drop takes the focus from the field being typed in,
// which checks it first.
TYPED_TEST(DropOnEditor, TheFieldBeingTypedInIsCheckedBeforeTheLoad) {
  test::EditorWindow<TypeParam> w;
  w.Load();
  w.Type(w.Edit(1), QStringLiteral("1000"));
  ASSERT_TRUE(Drop(w.form, FilesDrag({w.save})));
  ASSERT_EQ(w.ui.messages.size(), 1u);
  EXPECT_TRUE(w.ui.messages[0].text.startsWith(QStringLiteral("値が無効です。"))) << w.ui.messages[0].text.toStdString();
  EXPECT_FALSE(w.Edit(1)->hasFocus());
  EXPECT_EQ(test::ImageBytes(w.form.QevFileDump1), w.original);
}
