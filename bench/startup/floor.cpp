// The floor for the editor's start-up on Linux: a bare Qt window that does only what any Qt
// program with the main menu's looks must do before its first paint. It loads Qt's Japanese
// texts, asks for the face the menu is drawn in by a name that is installed, and shows the menu's
// widgets (a titled group of two radio buttons, two push buttons) at their designed places, in the
// menu's bold 15-pixel text. No icon, no placement, no guard. It reports its first paint as the
// editor does with MIRUT_REPORT_FIRST_PAINT set. Built with the bench and timed by
// bench/startup/bench-startup.sh; not a test.
#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTranslator>
#include <QWidget>

#include "forms/first_paint.h"

namespace {


// The first face of the menu's list that this system has; Qt's own default when it has none.
QFont Face(int pixelHeight, bool bold) {
  const QStringList present = QFontDatabase::families();
  QFont font;
  for (const char* name :
       {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic", "Yu Gothic UI", "Meiryo UI", "Meiryo", "Yu Gothic"}) {
    const QString family = QString::fromUtf8(name);
    if (present.contains(family, Qt::CaseInsensitive)) {
      font = QFont(family);
      break;
    }
  }
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTranslator ja;
  if (ja.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(&ja);
  }
  QApplication::setFont(Face(12, false));
  const QFont controls = Face(15, true);

  QWidget window;
  window.setWindowTitle(QStringLiteral("floor"));
  window.resize(281, 152);  // the menu's client area
  auto* group = new QGroupBox(QStringLiteral("選択"), &window);
  group->setFont(controls);
  group->setGeometry(16, 8, 257, 89);
  auto* first = new QRadioButton(QStringLiteral("ステータス変更"), group);
  first->setGeometry(8, 24, 241, 25);
  auto* second = new QRadioButton(QStringLiteral("アイテム数変更"), group);
  second->setGeometry(8, 56, 241, 25);
  auto* next = new QPushButton(QStringLiteral("次へ"), &window);
  next->setFont(controls);
  next->setGeometry(16, 112, 121, 25);
  auto* quit = new QPushButton(QStringLiteral("終了"), &window);
  quit->setFont(controls);
  quit->setGeometry(152, 112, 121, 25);

  mirut::forms::ReportFirstPaintWhenAsked(&window);
  window.show();
  return QApplication::exec();
}
