/*
 * A filter on the window waits for its first paint event, then prints the time from a zero-delay
 * timer, once control is back in the event loop.
 */
#include "forms/first_paint.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <chrono>
#include <cstdio>

namespace mirut::forms {
namespace {

class FirstPaintReport final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !reported_) {
      // Set here, not in the timer, so a second paint arriving before it fires adds no second
      // line.
      reported_ = true;
      // The children paint and the window is flushed in the same pass, before this runs.
      QTimer::singleShot(0, this, [] {
        const auto ns = std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
        std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(ns));
        std::fflush(stderr);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool reported_ = false;
};

}  // namespace

void ReportFirstPaintWhenAsked(QWidget* window) {
  // A variable set to an empty value counts too. The window, as parent, deletes the filter.
  if (qEnvironmentVariableIsSet("MIRUT_REPORT_FIRST_PAINT")) window->installEventFilter(new FirstPaintReport(window));
}

}  // namespace mirut::forms
