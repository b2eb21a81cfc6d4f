#pragma once

#include <QString>

class QWidget;

namespace mirut::forms {

// The open-file dialog of a window: the name is typed into an edit field, and patterns match
// file names without regard to case.
class TOpenDialog {
 public:
  explicit TOpenDialog(QWidget* owner) : owner_(owner) {}

  QString Filter;    // "description|pattern"
  QString FileName;  // before Execute the name to offer; afterwards the chosen one

  // True when the user chose a file; on Cancel FileName keeps what it held.
  bool Execute();

 private:
  QWidget* owner_;
};

}  // namespace mirut::forms
