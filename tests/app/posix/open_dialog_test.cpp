// Qt's own open dialog, which the program shows where the system has none of its own.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>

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
