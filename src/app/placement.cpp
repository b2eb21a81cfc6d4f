/*
 * Loads and stores a form's position and size as four integers under a registry key. Both
 * functions go through the same names in the same order, Top, Left, Width, Height, and stop at the
 * first failure.
 */
#include "app/placement.h"

#include <optional>

#include "forms/form.h"
#include "platform/native_text.h"
#include "platform/regstore.h"

namespace mirut::app {

void RestorePlacement(forms::TForm& form, const std::string& key) {
  platform::Registry reg;
  if (!reg.OpenKey(key, false)) return;
  const std::pair<const char*, void (forms::TForm::*)(int)> steps[] = {
      {"Top", &forms::TForm::SetTop},
      {"Left", &forms::TForm::SetLeft},
      {"Width", &forms::TForm::SetWidth},
      {"Height", &forms::TForm::SetHeight},
  };
  for (const auto& [name, apply] : steps) {
    const std::optional<std::int32_t> v = reg.ReadInteger(name);
    // Values already applied stay, but Position is left as it was.
    if (!v) return;
    (form.*apply)(*v);
  }
  // Reached only when all four values were read and applied.
  form.Position = forms::TPosition::poDesigned;
}

void SavePlacement(const forms::TForm& form, const std::string& key) {
  platform::Registry reg;
  reg.OpenKey(key, true);  // a key that did not open fails at the first write
  const std::pair<const char*, int> values[] = {
      {"Top", form.Top()}, {"Left", form.Left()}, {"Width", form.Width()}, {"Height", form.Height()}};
  for (const auto& [name, value] : values) {
    // Values written before the failing one remain in the key.
    if (!reg.WriteInteger(name, value)) {
      throw ERegistryException(std::string("'") + name +
                               platform::NativeText("' の設定に失敗しました"));
    }
  }
}

}  // namespace mirut::app
