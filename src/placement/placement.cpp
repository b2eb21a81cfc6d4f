#include "placement/placement.h"

#include <optional>

#include "forms/form.h"
#include "platform/regstore.h"

namespace mirut::placement {

void RestorePlacement(forms::TForm& form, const std::string& key) {
  platform::Registry reg;
  if (!reg.OpenKey(key, false)) return;
  const std::pair<const char*, void (forms::TForm::*)(int)> steps[] = {
      {"Top", &forms::TForm::SetTop},
      {"Left", &forms::TForm::SetLeft},
      {"Width", &forms::TForm::SetWidth},
      {"Height", &forms::TForm::SetHeight},
  };
  bool applied = false;
  bool complete = true;
  for (const auto& [name, apply] : steps) {
    const std::optional<std::int32_t> v = reg.ReadInteger(name);
    if (!v) {
      complete = false;
      break;
    }
    (form.*apply)(*v);
    applied = true;
  }
  // Stored bounds may come from a screen that is no longer there, or from a file changed by
  // hand: the window is kept where a person can see and reach it.
  if (applied) form.FitToScreens();
  if (complete) form.Position = forms::TPosition::poDesigned;
}

void SavePlacement(const forms::TForm& form, const std::string& key) {
  platform::Registry reg;
  reg.OpenKey(key, true);  // a key that did not open fails at the first write
  const std::pair<const char*, int> values[] = {
      {"Top", form.Top()}, {"Left", form.Left()}, {"Width", form.Width()}, {"Height", form.Height()}};
  for (const auto& [name, value] : values) {
    if (!reg.WriteInteger(name, value)) {
      throw ERegistryException("'" + std::string(name) + "' の設定に失敗しました");
    }
  }
}

}  // namespace mirut::placement
