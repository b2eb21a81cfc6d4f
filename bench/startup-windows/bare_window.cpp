// A top-level window of the main menu's size and nothing else; with the argument "text", one
// line of Japanese text in it, so that the font lookup every window with text pays is counted
// in the floor too.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool text = argc > 1 && std::strcmp(argv[1], "text") == 0;
  std::unique_ptr<QWidget> window = text ? std::make_unique<QLabel>(QStringLiteral("ステータス変更"))
                                         : std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("bare_window"));
  window->resize(289, 152);
  window->show();
  return QApplication::exec();
}
