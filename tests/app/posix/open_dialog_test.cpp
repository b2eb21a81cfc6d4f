// Qt's own open dialog, which the program shows where the system has none of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <filesystem>

#include "forms/ui_seam.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Qt's own file dialog, as the program shows it: "mirut*.dat" lists the saves whatever the case
// of their names, as on Windows, and the name typed into its field is the one chosen.
TEST(OpenSaveDialog, ListsSavesWithoutRegardToCaseAndTakesTheTypedName) {
  test::IsolatedHome home;
  test::TempDir dir;
  for (const char* name : {"MIRUT01.DAT", "mirut02.dat", "Mirut03.Dat", "notes.txt", "MIRUT04.BAK"})
    test::WriteAll(dir.File(name), "x");
  QStringList listed;
  test::WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(Q(dir.path()));
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    auto rows = [view] { return view->model()->rowCount(view->rootIndex()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() >= 3; }, 5000));
    QTest::qWait(100);  // nothing more arrives
    for (int r = 0; r < rows(); ++r) listed << view->model()->index(r, 0, view->rootIndex()).data().toString();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("mirut02.dat"));
    static_cast<QDialog*>(dialog)->accept();  // what the dialog's own button does
  });
  const forms::OpenFileResult r =
      forms::Ui().OpenFile(nullptr, {QStringLiteral("セーブデータ（MIRUT*.DAT）|mirut*.dat"), QString()});
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"MIRUT01.DAT", "Mirut03.Dat", "mirut02.dat"}));
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.fileName, Q(dir.File("mirut02.dat")));
}

// Every text the dialog shows is Japanese, the system's locale notwithstanding; the only Latin
// letters are in names: the file names, the extensions in their types, the filter's pattern as
// the window names it, and the unit KB.
TEST(OpenSaveDialog, SpeaksJapaneseAndShowsTheFilterAsTheWindowNamesIt) {
  test::IsolatedHome home;
  test::TempDir dir;
  test::WriteAll(dir.File("MIRUT01.DAT"), std::string(9642, 'x'));
  test::WriteAll(dir.File("mirut02.dat"), "x");
  std::filesystem::create_directory(dir.File("SAVES"));
  QStringList texts;
  QStringList filters;
  test::WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(Q(dir.path()));
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QAbstractItemModel* model = view->model();
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) >= 3; }, 5000));
    QTest::qWait(100);
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) texts << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
      for (int c = 1; c < model->columnCount(view->rootIndex()); ++c) {
        texts << model->index(r, c, view->rootIndex()).data().toString();
      }
    }
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
      texts << child->toolTip();
      if (auto* b = qobject_cast<QAbstractButton*>(child)) texts << b->text();
      if (auto* l = qobject_cast<QLabel*>(child)) texts << l->text();
    }
    for (QAction* a : dialog->findChildren<QAction*>()) texts << a->text();
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) filters << types->itemText(i);
    dialog->reject();
  });
  forms::Ui().OpenFile(nullptr, {QStringLiteral("セーブデータ（MIRUT*.DAT）|mirut*.dat"), QString()});
  EXPECT_EQ(filters, QStringList{"セーブデータ（MIRUT*.DAT）"});
  EXPECT_TRUE(texts.contains(QStringLiteral("フォルダー")));
  EXPECT_TRUE(texts.contains(QStringLiteral("DAT ファイル")));
  EXPECT_TRUE(texts.contains(QStringLiteral("10 KB")));
  const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
  for (QString t : texts) {
    t.remove(QRegularExpression(QStringLiteral("\\b(KB|DAT)\\b")));
    EXPECT_FALSE(t.contains(english)) << t.toStdString();
  }
}
