#include "about/Aboutman.h"

#include "app/placement.h"

namespace mirut::about {

TfrmAboutMan* frmAboutMan = nullptr;

TfrmAboutMan::TfrmAboutMan(QWidget* owner)
    : forms::TForm(owner, QRect(489, 354, 344, 302), forms::TPosition::poScreenCenter,
                   forms::TBorderStyle::bsDialog) {
  setWindowTitle(QStringLiteral("About..."));
  SetClientSize(QSize(344, 302));
  CallFormCreate();
}

void TfrmAboutMan::FormCreate() { app::RestorePlacement(*this, app::kAboutKey); }

void TfrmAboutMan::FormClose() { app::SavePlacement(*this, app::kAboutKey); }

}  // namespace mirut::about
