#pragma once

#include "editors/save_editor.h"

namespace mirut::editors {

// The status editor: the four characters' status, the date, the action counter and the money.
class TForm2 : public TSaveEditor {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner);

 protected:
  void FormCreate() override;
  void FormClose() override;
};

// The status editor while it is open.
extern TForm2* Form2;

}  // namespace mirut::editors
