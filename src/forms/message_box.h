#pragma once

#include <QMessageBox>
#include <vector>

#include "forms/ui_seam.h"

class QAbstractButton;

namespace mirut::forms {

// The message box the seam shows for a request: its icon, caption, text and buttons, the default
// button Enter presses and Escape as the answer that does least. Built without being shown, so
// that it can be looked at as it is (the seam runs it modally).
class MessageBox : public QMessageBox {
 public:
  MessageBox(QWidget* parent, const MessageRequest& request);

  // The answer of the button that closed the box; closed any other way (Escape, the window's
  // close button), the last button's.
  int Answer() const;

 private:
  struct Choice {
    QAbstractButton* button;
    int answer;
  };
  std::vector<Choice> choices_;
};

}  // namespace mirut::forms
