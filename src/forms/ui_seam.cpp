#include "forms/ui_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "forms/help_viewer.h"
#include "forms/japanese_file_dialog.h"

namespace mirut::forms {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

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

class RealUi final : public UiSeam {
 public:
  int ShowMessageBox(QWidget* parent, const MessageRequest& r) override {
    QMessageBox box(ToQt(r.icon), r.caption, r.text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);  // file names are shown as they are, never as markup
    if (r.buttons == MsgButtons::YesNo) {
      QPushButton* yes = box.addButton(QMessageBox::Yes);
      QPushButton* no = box.addButton(QMessageBox::No);
      box.setDefaultButton(r.defaultAnswer == IDNO ? no : yes);
      box.setEscapeButton(no);
      box.exec();
      return box.clickedButton() == yes ? IDYES : IDNO;
    }
    box.setDefaultButton(box.addButton(QMessageBox::Ok));
    box.exec();
    return IDOK;
  }

  OpenFileResult OpenFile(QWidget* parent, const OpenFileRequest& r) override {
    // Qt's own dialog: it matches the name patterns without regard to case on every platform,
    // as players expect of "MIRUT*.DAT", and it has a field to type the name into.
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

  void ShowHelp(QWidget* parent, const QString& helpFile, int context) override {
    HelpViewer::Show(parent, helpFile, context);
  }
};

RealUi& Real() {
  static RealUi real;
  return real;
}

UiSeam* current = nullptr;

}  // namespace

UiSeam& Ui() { return current ? *current : Real(); }
void SetUi(UiSeam* seam) { current = seam; }

}  // namespace mirut::forms
