#pragma once

#include <stdexcept>
#include <string>

namespace mirut::forms {
class TForm;
}

namespace mirut::placement {

// Registry keys of the four windows.
inline constexpr const char* kUnit1Key = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";
inline constexpr const char* kUnit2Key = "SOFTWARE\\QEV\\MIRUT_E\\UNIT2";
inline constexpr const char* kUnit3Key = "SOFTWARE\\QEV\\MIRUT_E\\UNIT3";
inline constexpr const char* kAboutKey = "SOFTWARE\\QEV\\MIRUT_E\\Aboutman";

// A value of the placement that could not be stored; the text is UTF-8.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Applies the stored Top, Left, Width and Height in that order, each as soon as it is read; only
// when all four were read does the window keep the stored position instead of being centred.
// Any failure stops silently. A window that what was applied would leave off the screens is
// brought onto the nearest one, and cut to its size.
void RestorePlacement(forms::TForm& form, const std::string& key);

// Writes the window's outer bounds. Throws ERegistryException at the first value that could not
// be written; those written before it stay written.
void SavePlacement(const forms::TForm& form, const std::string& key);

}  // namespace mirut::placement
