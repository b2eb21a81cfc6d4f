#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <optional>
#include <vector>

#include "forms/ui_seam.h"

class QAbstractButton;
class QLabel;

namespace mirut::forms {

// The message box the seam shows for a request: its icon, caption, text and buttons, the default
// button Enter presses and Escape as the answer that does least. Built without being shown, so
// that it can be looked at as it is (the seam runs it modally).
//
// Every line of the text is shown whole, as it was given: a path in it may be what tells the
// player where the copy of a save lies. The box grows as wide as its widest line, up to the
// screen's available width; only a line wider than that is wrapped, at a word's end where it can
// be and anywhere in a word that is wider than the box. Nothing is inserted into the text.
class MessageBox : public QMessageBox {
 public:
  MessageBox(QWidget* parent, const MessageRequest& request);

  // The answer of the button that closed the box; closed any other way (Escape, the window's
  // close button), the last button's.
  MsgAnswer Answer() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
#ifndef Q_OS_WIN
  // Ctrl+C copies the caption, the text and the buttons as Qt's message boxes do on Windows.
  void keyPressEvent(QKeyEvent* event) override;
#endif

 private:
  // Qt sizes a message box by soft and hard limits that break a path at a slash or a colon and
  // can leave a long one running out of the box: the size is set again after Qt's.
  void FitText();
  void WrapLongWords();
  // The width of the frame's left and right borders, each.
  int SideBorder() const;
  // Moves the box sideways, if need be, so that its frame lies on the screen.
  void KeepOnScreen();

  // What the fit depends on: the width the box may take, its caption, its text and its face.
  struct Inputs {
    int width;
    QString caption, text;
    QFont font;
    bool operator==(const Inputs&) const = default;
  };
  Inputs FitInputs() const;

  struct Choice {
    QAbstractButton* button;
    MsgAnswer answer;
  };
  std::vector<Choice> choices_;
  QLabel* label_;
  bool wrapsLongWords_ = false;
  std::optional<Inputs> fitted_;
};

}  // namespace mirut::forms
