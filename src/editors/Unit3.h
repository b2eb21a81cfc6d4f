#pragma once

#include "editors/save_editor.h"

namespace mirut::editors {

// The item editor: the counts of the 16 jewels and 36 items.
class TForm3 : public TSaveEditor {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* owner);

 protected:
  void FormCreate() override;
  void FormClose() override;
};

// The item editor while it is open.
extern TForm3* Form3;

}  // namespace mirut::editors
