#include "forms/exit_watch.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "forms/application.h"

namespace mirut::forms {
namespace {

// A click that moved the focus waits, unseen, while the handler's message box is up; the button
// is let go on that box, so the control clicked would get the press but never the release and
// stay pushed down. This lets the press through and then gives its release, so the click ends
// as the user made it, after the check.
class FinishInterruptedClick final : public QObject {
 public:
  FinishInterruptedClick() {
    qApp->installEventFilter(this);
    // The press comes right after the focus change; anything later is another click.
    QTimer::singleShot(0, this, [this] { deleteLater(); });
  }

  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || !receiver->isWidgetType()) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    QCoreApplication::postEvent(receiver, new QMouseEvent(QEvent::MouseButtonRelease, press->position(),
                                                          press->scenePosition(), press->globalPosition(),
                                                          press->button(), Qt::NoButton, press->modifiers()));
    qApp->removeEventFilter(this);
    deleteLater();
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
    if (reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() == Qt::NoButton) {
      new FinishInterruptedClick;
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
