#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::forms {
namespace {

// Learnt from the first window of each border style that was framed: a fixed dialog border and
// a sizeable one differ (a window manager may give only the latter a grip to resize it by).
QMargins& KnownFrameOf(TBorderStyle border) {
  static QMargins frames[2];
  return frames[border == TBorderStyle::bsDialog ? 1 : 0];
}

// No coordinate or size ever leaves this range, so that no sum of two of them can overflow.
constexpr qint64 kExtent = QWIDGETSIZE_MAX;

int Within(qint64 v, qint64 lo, qint64 hi) { return static_cast<int>(std::clamp(v, lo, hi)); }

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64{r.width()} * r.height(); }

// How far apart two rectangles are, 0 when they touch or overlap.
qint64 Gap(const QRect& a, const QRect& b) {
  const qint64 dx = std::max<qint64>({0, qint64{b.left()} - a.right(), qint64{a.left()} - b.right()});
  const qint64 dy = std::max<qint64>({0, qint64{b.top()} - a.bottom(), qint64{a.top()} - b.bottom()});
  return dx * dx + dy * dy;
}

// The frame the windows were designed with (the classic Windows metrics at 96 DPI: a 4-pixel
// sizing border, a 3-pixel dialog border, a 19-pixel caption): the designed outer bounds less
// this frame are the client area that the controls were laid out in.
constexpr QMargins kDesignedFrame(4, 23, 4, 4);
constexpr QMargins kDesignedDialogFrame(3, 22, 3, 3);

// The frame between a window's outer bounds and its client area. Qt on Windows takes an
// invisible resize border of the system's metrics off every frame, also where the window has
// none that wide (a dialog's border; any border under Wine), which can leave a side narrower
// than nothing: no side is taken as less than none.
QMargins FrameBetween(const QRect& outer, const QRect& client) {
  return QMargins(std::max(0, client.left() - outer.left()), std::max(0, client.top() - outer.top()),
                  std::max(0, outer.right() - client.right()), std::max(0, outer.bottom() - client.bottom()));
}

}  // namespace

TForm::TForm(QWidget* owner, const QRect& designedBounds, TPosition position, TBorderStyle border)
    : QWidget(owner, border == TBorderStyle::bsDialog
                         ? Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         : Qt::Window),
      Position(position),
      border_(border) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(UiFont(Face::PGothic, 12));
  // Black texts, as designed, while enabled; a disabled control keeps the style's grey.
  QPalette pal = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
      pal.setColor(group, role, Qt::black);
    }
  }
  setPalette(pal);
  designed_client_ = designedBounds.size().shrunkBy(
      border == TBorderStyle::bsDialog ? kDesignedDialogFrame : kDesignedFrame);
  Apply(designedBounds);
}

TForm::~TForm() {
  if (loop_) loop_->quit();
}

QMargins TForm::Frame() const {
  if (isVisible()) {
    const QRect f = frameGeometry();
    const QRect g = geometry();
    if (f != g) return FrameBetween(f, g);
  }
  return KnownFrameOf(border_);
}

QRect TForm::BoundsRect() const {
  if (!isVisible()) return Fit(outer_, Frame());
  if (isMinimized()) return normalGeometry().marginsAdded(Frame());
  // Placed where the system puts the frame, which a move gives back, and never smaller than the
  // client, however thin a frame the system reports.
  const QRect f = frameGeometry();
  const QRect g = geometry();
  return QRect(f.topLeft(), g.size().grownBy(FrameBetween(f, g)));
}

// While a window keeps its designed size, its client area is the designed one at least: where
// the system's frame is wider than the designer's (a taller title bar, wider borders), the window
// grows rather than cutting off its controls. A dialog border keeps its designed client exactly.
QRect TForm::Fit(const QRect& outer, const QMargins& frame) const {
  if (!designed_client_.isValid()) return outer;
  QSize client = outer.size().shrunkBy(frame);
  client = border_ == TBorderStyle::bsDialog ? designed_client_ : client.expandedTo(designed_client_);
  return QRect(outer.topLeft(), client.grownBy(frame));
}

void TForm::Apply(const QRect& outer) {
  outer_ = outer;
  assumed_frame_ = Frame();
  const QMargins& m = assumed_frame_;
  const QRect fitted = Fit(outer, m);
  const QSize client(std::max(0, fitted.width() - m.left() - m.right()),
                     std::max(0, fitted.height() - m.top() - m.bottom()));
  if (border_ == TBorderStyle::bsDialog) {
    setFixedSize(client);
  } else {
    resize(client);
  }
  move(outer.topLeft());  // a window's position is that of its frame
}

void TForm::SetOuter(qint64 left, qint64 top, qint64 width, qint64 height) {
  Apply(QRect(Within(left, -kExtent, kExtent), Within(top, -kExtent, kExtent), Within(width, 0, kExtent),
              Within(height, 0, kExtent)));
}

void TForm::SetBounds(const QRect& outer) {
  designed_client_ = QSize();  // a size given is taken as it is
  SetOuter(outer.x(), outer.y(), outer.width(), outer.height());
}

void TForm::SetLeft(int v) {
  const QRect r = BoundsRect();
  SetOuter(v, r.y(), r.width(), r.height());
}

void TForm::SetTop(int v) {
  const QRect r = BoundsRect();
  SetOuter(r.x(), v, r.width(), r.height());
}

void TForm::SetWidth(int v) {
  designed_client_ = QSize();
  const QRect r = BoundsRect();
  SetOuter(r.x(), r.y(), v, r.height());
}

void TForm::SetHeight(int v) {
  designed_client_ = QSize();
  const QRect r = BoundsRect();
  SetOuter(r.x(), r.y(), r.width(), v);
}

void TForm::SetClientSize(const QSize& client) {
  designed_client_ = client;
  const QMargins m = Frame();
  QRect r = BoundsRect();
  r.setSize(client.grownBy(m));
  Apply(r);
}

void TForm::FitToScreens() {
  // A system may keep a window larger than asked (Windows: no narrower than its caption's
  // buttons), which it shows only once the window is; then the fit is made again.
  fit_when_shown_ = !isVisible();
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return;
  const QRect r = BoundsRect();
  fitted_ = r.size();
  QRegion available;
  for (const QScreen* s : screens) available += s->availableGeometry();
  if (QRegion(r).subtracted(available).isEmpty()) return;

  // The screen it overlaps most; when it is on none, the one closest to it.
  QRect best = screens.first()->availableGeometry();
  for (const QScreen* s : screens) {
    const QRect a = s->availableGeometry();
    const qint64 overlap = Area(a.intersected(r)), bestOverlap = Area(best.intersected(r));
    if (overlap > bestOverlap || (overlap == 0 && bestOverlap == 0 && Gap(a, r) < Gap(best, r))) best = a;
  }
  const int width = std::min(r.width(), best.width());
  const int height = std::min(r.height(), best.height());
  if (width != r.width() || height != r.height()) designed_client_ = QSize();
  fitted_ = QSize(width, height);
  SetOuter(Within(r.x(), best.x(), qint64{best.x()} + best.width() - width),
           Within(r.y(), best.y(), qint64{best.y()} + best.height() - height), width, height);
}

QRect TForm::Centred(QRect r) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    r.moveTopLeft(QPoint(s.x() + (s.width() - r.width()) / 2, s.y() + (s.height() - r.height()) / 2));
  }
  return r;
}

void TForm::Show() {
  centre_once_framed_ = Position == TPosition::poScreenCenter;
  if (centre_once_framed_) Apply(Centred(BoundsRect()));
  show();
}

int TForm::ShowModal() {
  setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  loop_ = &loop;
  if (isVisible()) loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  return 0;
}

void TForm::Close() { close(); }

void TForm::CallFormCreate() {
  Guarded([this] { FormCreate(); });
}

void TForm::closeEvent(QCloseEvent* event) {
  // The window closes even when its close handler fails; a placement that cannot be saved must
  // not keep the user in a window.
  Guarded([this] { FormClose(); });
  event->accept();
  if (loop_) loop_->quit();
  if (Application && Application->MainForm == this) QCoreApplication::quit();
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  MatchFrameOnceKnown();
  // Only a window the system made larger than fitted needs the fit again.
  if (std::exchange(fit_when_shown_, false)) {
    const QSize shown = BoundsRect().size();
    if (shown.width() > fitted_.width() || shown.height() > fitted_.height()) FitToScreens();
  }
}

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  MatchFrameOnceKnown();
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MatchFrameOnceKnown();
}

// A window manager adds its frame only after the window is shown. When it turns out other than
// assumed, the client area is resized (and the window moved) once, so that the outer bounds are
// the ones asked for; a window that keeps its designed client area grows by the frame instead.
void TForm::MatchFrameOnceKnown() {
  if (!isVisible() || frameGeometry() == geometry()) return;
  const bool centre = std::exchange(centre_once_framed_, false);
  if (isMaximized() || isMinimized() || isFullScreen()) return;
  const QMargins actual = Frame();
  KnownFrameOf(border_) = actual;
  if (actual == assumed_frame_) return;
  // A window that grew to keep its client area is centred again at its real size.
  Apply(centre ? Centred(Fit(outer_, actual)) : outer_);
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // The button let the key through: Qt's buttons take Enter only as a dialog's default.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  auto* button = qobject_cast<QPushButton*>(focusWidget());
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button && button->isEnabled() && button->isVisible()) {
    if (!event->isAutoRepeat()) button->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace mirut::forms
