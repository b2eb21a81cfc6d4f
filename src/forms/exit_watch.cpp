#include "forms/exit_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QFocusEvent>
#include <QWidget>

#include "forms/application.h"

namespace mirut::forms {
namespace {

class ExitWatch final : public QObject {
 public:
  ExitWatch(QWidget* control, std::function<void()> handler)
      : QObject(control), handler_(std::move(handler)) {
    control->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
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
    (void)watched;
    // A message shown here takes the mouse release of the click that moved the focus, so that
    // click does not happen; the button it fell on must not be left drawn pressed.
    QTimer::singleShot(0, [] {
      auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if (button && button->isDown() && QGuiApplication::mouseButtons() == Qt::NoButton) {
        button->setDown(false);
      }
    });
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
