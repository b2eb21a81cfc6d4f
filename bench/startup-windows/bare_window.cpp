// The floor: a top-level window of the main menu's size and nothing else. With the argument
// "text" it holds one line of Japanese text in a layout, as any window laid out by Qt does:
// showing it then measures the text first, so the font lookup that the first Japanese text of a
// process costs (about 0.1 s under Wine) falls before the window is mapped, as in the editor,
// rather than after, at its first paint.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("ステータス変更")));
  }
  window.setWindowTitle(QStringLiteral("bare_window"));
  window.resize(289, 152);
  window.show();
  return QApplication::exec();
}
