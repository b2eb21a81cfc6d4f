#include "forms/help_viewer.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::forms {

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
