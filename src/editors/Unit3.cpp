#include "editors/Unit3.h"

#include "app/placement.h"

namespace mirut::editors {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* owner)
    : TSaveEditor(owner, QRect(518, 498, 740, 457)) {
  CallFormCreate();
}

void TForm3::FormCreate() { app::RestorePlacement(*this, app::kUnit3Key); }

void TForm3::FormClose() { app::SavePlacement(*this, app::kUnit3Key); }

}  // namespace mirut::editors
