#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>

#include "forms/application.h"
#include "forms/fonts.h"

namespace mirut::forms {
namespace {

QMargins known_frame;  // learnt from the first window that was framed

}  // namespace

TForm::TForm(QWidget* owner, const QRect& designedBounds, TPosition position, TBorderStyle border)
    : QWidget(owner, border == TBorderStyle::bsDialog
                         ? Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                         : Qt::Window),
      Position(position),
      border_(border) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(UiFont(Face::PGothic, 12));
  QPalette pal = palette();
  // Disabled controls keep the style's grey, so that they look disabled.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(group, QPalette::WindowText, Qt::black);
    pal.setColor(group, QPalette::ButtonText, Qt::black);
    pal.setColor(group, QPalette::Text, Qt::black);
  }
  setPalette(pal);
  SetBounds(designedBounds);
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
  if (!isVisible()) return outer_;
  if (isMinimized()) return normalGeometry().marginsAdded(Frame());
  return frameGeometry();
}

void TForm::Apply(const QRect& outer) {
  outer_ = outer;
  assumed_frame_ = Frame();
  const QMargins& m = assumed_frame_;
  const QSize client(std::max(0, outer.width() - m.left() - m.right()),
                     std::max(0, outer.height() - m.top() - m.bottom()));
  if (border_ == TBorderStyle::bsDialog) {
    setFixedSize(client);
  } else {
    resize(client);
  }
  move(outer.topLeft());  // a window's position is that of its frame
}

void TForm::SetBounds(const QRect& outer) { Apply(outer); }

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
  QRect r = BoundsRect();
  r.setWidth(v);
  Apply(r);
}

void TForm::SetHeight(int v) {
  QRect r = BoundsRect();
  r.setHeight(v);
  Apply(r);
}

void TForm::SetClientSize(const QSize& client) {
  const QMargins m = Frame();
  QRect r = BoundsRect();
  r.setSize(client.grownBy(m));
  Apply(r);
}

void TForm::Show() {
  if (Position == TPosition::poScreenCenter) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect s = screen->geometry();
      QRect r = BoundsRect();
      r.moveTopLeft(QPoint(s.x() + (s.width() - r.width()) / 2, s.y() + (s.height() - r.height()) / 2));
      Apply(r);
    }
  }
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
  if (actual == assumed_frame_ || isMaximized() || isMinimized() || isFullScreen()) return;
  Apply(outer_);
}

}  // namespace mirut::forms
