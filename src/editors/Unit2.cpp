#include "editors/Unit2.h"

#include "app/placement.h"

namespace mirut::editors {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* owner)
    : TSaveEditor(owner, QRect(29, 517, 458, 465)) {
  CallFormCreate();
}

void TForm2::FormCreate() { app::RestorePlacement(*this, app::kUnit2Key); }

void TForm2::FormClose() { app::SavePlacement(*this, app::kUnit2Key); }

}  // namespace mirut::editors
