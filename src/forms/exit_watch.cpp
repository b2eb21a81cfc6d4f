#include "forms/exit_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QFocusEvent>
#include <QWidget>

#include "forms/application.h"

namespace mirut::forms {
namespace {

// The press of that click is delivered right after the focus change; it is let through and then
// undone, as if the button had been let go outside it.
class DropInterruptedClick final : public QObject {
 public:
  DropInterruptedClick() {
    qApp->installEventFilter(this);
    QTimer::singleShot(0, this, [this] { deleteLater(); });  // anything later is another click
  }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    qApp->removeEventFilter(this);
    QPointer<QAbstractButton> button = qobject_cast<QAbstractButton*>(receiver);
    QTimer::singleShot(0, [button] {
      if (button && button->isDown() && QGuiApplication::mouseButtons() == Qt::NoButton) {
        button->setDown(false);
      }
    });
    return false;
  }
};

class ExitWatch final : public QObject {
 public:
  ExitWatch(QWidget* control, std::function<void()> handler)
      : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
        reason == Qt::MenuBarFocusReason) {
      return false;
    }
    // One check at a time in the whole program: a handler's own message box must not start another.
    if (running) return false;
    running = true;
    Guarded(handler_);
    running = false;
    // A message shown by the handler took the mouse release of the click that moved the focus:
    // that click does not happen, and the button it fell on must not be left drawn pressed.
    if (reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() == Qt::NoButton) {
      new DropInterruptedClick;
    }
    return false;
  }

 private:
  std::function<void()> handler_;
  static inline bool running = false;
};

}  // namespace

void OnExit(QWidget* control, std::function<void()> handler) {
  new ExitWatch(control, std::move(handler));
}

}  // namespace mirut::forms
