#include "forms/file_dialog.h"

#include <QFileDialog>
#include <QSettings>
#include <QStringList>

#include "forms/japanese_file_dialog.h"

namespace mirut::forms {
namespace {

// "description|pattern" pairs become Qt's "description (pattern)" lines.
QString ToQtFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList lines;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    lines << parts[i] + QStringLiteral(" (") + patterns + u')';
  }
  return lines.join(QStringLiteral(";;"));
}

// Qt's dialog keeps its state (the folder last visited, its history, sidebar and columns) in
// QSettings(UserScope, "QtProject") of the native format, a file that it writes and flushes twice
// as it closes, before the program can ask about the chosen file. The player never asked for that
// file. Kept in a folder that cannot be made, the state is neither read nor written and stays with
// this process: the dialog still starts where it was last left in this run. The program itself
// keeps nothing in QSettings.
void KeepDialogStateInMemory() {
  static const bool done = [] {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
    return true;
  }();
  (void)done;
}

}  // namespace

OpenFileResult ShowOpenFileDialog(QWidget* parent, const OpenFileRequest& r) {
  // Qt's own dialog: it matches the name patterns without regard to case, as players expect of
  // "MIRUT*.DAT", and it has a field to type the name into.
  KeepDialogStateInMemory();
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(ToQtFilter(r.filter));
  ShowInJapanese(dialog);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return {true, dialog.selectedFiles().constFirst()};
}

}  // namespace mirut::forms
