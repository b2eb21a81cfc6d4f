#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::forms {
namespace {

QMargins known_frame;  // learnt from the first window that was framed

// The frame the windows were designed with (the classic Windows metrics at 96 DPI: a 4-pixel
// sizing border, a 3-pixel dialog border, a 19-pixel caption): the designed outer bounds less
// this frame are the client area that the controls were laid out in.
constexpr QMargins kDesignedFrame(4, 23, 4, 4);
constexpr QMargins kDesignedDialogFrame(3, 22, 3, 3);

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

QMargins TForm::KnownFrame() { return known_frame; }

QMargins TForm::Frame() const {
  if (isVisible()) {
    const QRect f = frameGeometry();
    const QRect g = geometry();
    if (f != g) {
      return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                      f.bottom() - g.bottom());
    }
  }
  return known_frame;
}

QRect TForm::BoundsRect() const {
  if (!isVisible()) return Fit(outer_, Frame());
  if (isMinimized()) return normalGeometry().marginsAdded(Frame());
  return frameGeometry();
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

void TForm::SetBounds(const QRect& outer) {
  designed_client_ = QSize();  // a size given is taken as it is
  Apply(outer);
}

void TForm::SetLeft(int v) {
  QRect r = BoundsRect();
  r.moveLeft(v);
  Apply(r);
}

void TForm::SetTop(int v) {
  QRect r = BoundsRect();
  r.moveTop(v);
  Apply(r);
}

void TForm::SetWidth(int v) {
  designed_client_ = QSize();
  QRect r = BoundsRect();
  r.setWidth(v);
  Apply(r);
}

void TForm::SetHeight(int v) {
  designed_client_ = QSize();
  QRect r = BoundsRect();
  r.setHeight(v);
  Apply(r);
}

void TForm::SetClientSize(const QSize& client) {
  designed_client_ = client;
  const QMargins m = Frame();
  QRect r = BoundsRect();
  r.setSize(client.grownBy(m));
  Apply(r);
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
// the ones asked for.
void TForm::MatchFrameOnceKnown() {
  if (!isVisible() || frameGeometry() == geometry()) return;
  const QMargins actual = Frame();
  known_frame = actual;
  const bool centre = std::exchange(centre_once_framed_, false);
  if (actual == assumed_frame_ || isMaximized() || isMinimized() || isFullScreen()) return;
  // A window that grew to keep its client area is centred again at its real size.
  Apply(centre ? Centred(Fit(outer_, actual)) : outer_);
}

}  // namespace mirut::forms
