// What Qt's own open dialog remembers: the folder it was left in, for the rest of the run, and
// nothing on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QSettings>
#include <functional>

#include "forms/ui_seam.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

const forms::OpenFileRequest kSaves{QStringLiteral("セーブデータ（MIRUT*.DAT）|mirut*.dat"), QString()};

// Opens the dialog, lets act look at it and then cancels it; returns the folder it opened in.
QString OpenAndCancel(const std::function<void(QFileDialog&)>& act = {}) {
  QString opened;
  test::WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    opened = dialog->directory().absolutePath();
    if (act) act(*dialog);
    dialog->reject();
  });
  EXPECT_FALSE(forms::Ui().OpenFile(nullptr, kSaves).accepted);
  return opened;
}

}  // namespace

TEST(OpenDialogState, StaysInTheRunAndWritesNoSettingsFile) {
  test::IsolatedHome home;
  test::TempDir saves;
  OpenAndCancel([&](QFileDialog& d) { d.setDirectory(QString::fromStdString(saves.path())); });
  // Where Qt's dialog keeps its state: the file QSettings would write for it.
  const QString qtState = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
  EXPECT_FALSE(QFileInfo::exists(qtState)) << qtState.toStdString();
  for (const std::string& n : test::Names(home.ConfigDir())) ADD_FAILURE() << n;
  EXPECT_EQ(OpenAndCancel(), QDir(QString::fromStdString(saves.path())).absolutePath());
}
