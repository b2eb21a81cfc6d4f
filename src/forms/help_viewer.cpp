#include "forms/help_viewer.h"

#include <QFile>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::forms {
namespace {

constexpr int kNarrowest = 360;  // narrower than this, help is better over the window than beside it

// Beside the window that asked for help, on that window's screen, top-aligned with it: to its
// right where there is room, else to its left; narrowed to the wider side if neither has room
// enough, and against that side of the screen, over the window, if even that is too narrow.
void PlaceBeside(QWidget* help, const QWidget* owner) {
  if (!owner || !owner->window()->isVisible()) return;
  const QWidget* window = owner->window();
  const QScreen* screen = window->screen();
  if (!screen) return;
  const QRect o = window->frameGeometry();
  const QRect a = screen->availableGeometry();
  // Its frame is not known before it is shown; the asking window's is the best guess.
  const QRect g = window->geometry();
  const QMargins frame(g.left() - o.left(), g.top() - o.top(), o.right() - g.right(), o.bottom() - g.bottom());
  QSize outer = help->size().grownBy(frame).boundedTo(a.size());
  const int roomRight = a.right() - o.right();
  const int roomLeft = o.left() - a.left();
  const bool right = roomRight >= outer.width() || (roomLeft < outer.width() && roomRight >= roomLeft);
  const int room = right ? roomRight : roomLeft;
  if (room < outer.width() && room >= kNarrowest) outer.setWidth(room);
  int x;
  if (room >= outer.width()) {
    x = right ? o.right() + 1 : o.left() - outer.width();
  } else {
    x = right ? a.right() + 1 - outer.width() : a.left();
  }
  const int y = std::clamp(o.top(), a.top(), a.bottom() + 1 - outer.height());
  help->resize(outer.shrunkBy(frame));
  help->move(x, y);  // a window's position is that of its frame
}

}  // namespace

void HelpViewer::Show(QWidget* owner, const QString& helpFile, int context) {
  // One help window per owner; a window of the owner, so a modal owner does not block it.
  static QPointer<QWidget> window;
  if (window && window->parentWidget() != owner) delete window.data();
  QTextBrowser* browser = nullptr;
  if (!window) {
    window = new QWidget(owner, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(560, 480);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(window);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(false);
    browser->setFont(UiFont(Face::PGothic, 14));
    layout->addWidget(browser);
    PlaceBeside(window, owner);
  } else {
    browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
  }
  QFile file(helpFile);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowMessage(QStringLiteral("ヘルプファイル「%1」を開けません。").arg(helpFile));
    delete window.data();
    return;
  }
  browser->setHtml(QString::fromUtf8(file.readAll()));
  window->setWindowTitle(browser->documentTitle().isEmpty()
                             ? (Application ? Application->Title : QString()) + QStringLiteral(" ヘルプ")
                             : browser->documentTitle());
  browser->scrollToAnchor(QStringLiteral("context-%1").arg(context));
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace mirut::forms
