#pragma once

#include <QMargins>
#include <QRect>
#include <QWidget>

class QEventLoop;

namespace mirut::forms {

enum class TPosition { poDesigned, poScreenCenter };
enum class TBorderStyle { bsSizeable, bsDialog };

// A top-level window as the form designer knows it: Left, Top, Width and Height are the outer
// bounds (title bar and borders included), poScreenCenter centres it when shown, ShowModal runs
// until it closes, and FormCreate / FormClose are its creation and close handlers.
class TForm : public QWidget {
  Q_OBJECT

 public:
  // owner: the window that creates it and destroys it with itself (none for the main form).
  TForm(QWidget* owner, const QRect& designedBounds, TPosition position,
        TBorderStyle border = TBorderStyle::bsSizeable);
  ~TForm() override;

  int Left() const { return BoundsRect().x(); }
  int Top() const { return BoundsRect().y(); }
  int Width() const { return BoundsRect().width(); }
  int Height() const { return BoundsRect().height(); }
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  // Outer bounds; for a minimized window its restored rectangle.
  QRect BoundsRect() const;
  void SetBounds(const QRect& outer);
  // A dialog-border window is designed by its client area, which it keeps once its frame is known.
  void SetClientSize(const QSize& client);
  // Keeps the window where it is if it lies wholly on the screens that exist now; otherwise puts
  // it on the screen nearest to it, cut to that screen's available area.
  void FitToScreens();

  TPosition Position;

  void Show();
  int ShowModal();
  void Close();


 protected:
  virtual void FormCreate() {}
  virtual void FormClose() {}
  // The derived window calls this at the end of its constructor, once its controls exist.
  void CallFormCreate();

  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // A focused push button answers Enter as well as Space, in every window.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QMargins Frame() const;
  QRect Fit(const QRect& outer, const QMargins& frame) const;
  static QRect Centred(QRect outer);
  void Apply(const QRect& outer);
  // Bounds asked for from outside: any values, kept to what the window system can take.
  void SetOuter(qint64 left, qint64 top, qint64 width, qint64 height);
  void MatchFrameOnceKnown();

  TBorderStyle border_;
  QRect outer_;             // the bounds last asked for
  QSize designed_client_;   // while the designed size holds: the client area it stands for
  QMargins assumed_frame_;  // the frame the client size was computed with
  bool centre_once_framed_ = false;  // shown centred, before the system framed it
  bool fit_when_shown_ = false;      // fitted to the screens: again at the size the system gives
  QSize fitted_;                     // the size that fit left it
  QEventLoop* loop_ = nullptr;
};

// Creates a window into its global reference, shows it modally and destroys it when it closes,
// leaving the reference empty again whatever happens.
template <typename W, typename... Args>
void ShowModalAndDestroy(W*& global, Args&&... args) {
  struct Destroy {
    W*& window;
    ~Destroy() {
      delete window;
      window = nullptr;
    }
  } destroy{global};
  global = new W(std::forward<Args>(args)...);
  global->ShowModal();
}

}  // namespace mirut::forms
