#pragma once

#include "forms/form.h"

namespace mirut::about {

// The About box with its scrolling credits.
class TfrmAboutMan : public forms::TForm {
  Q_OBJECT

 public:
  explicit TfrmAboutMan(QWidget* owner);

 protected:
  void FormCreate() override;
  void FormClose() override;
};

// The About box while it is open.
extern TfrmAboutMan* frmAboutMan;

}  // namespace mirut::about
