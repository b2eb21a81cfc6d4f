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

// Beside the window that asked for help, on that window's screen: to its right where there is
// room, else to its left, else against the side of the screen with more room. Top-aligned with it.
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
  QSize outer = help->size().grownBy(frame);
  outer = outer.boundedTo(a.size());
  help->resize(outer.shrunkBy(frame));
  int x;
  if (o.right() + outer.width() <= a.right()) {
    x = o.right() + 1;
  } else if (o.left() - outer.width() >= a.left()) {
    x = o.left() - outer.width();
  } else {
    x = a.right() - o.right() >= o.left() - a.left() ? a.right() + 1 - outer.width() : a.left();
  }
  const int y = std::clamp(o.top(), a.top(), a.bottom() + 1 - outer.height());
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
