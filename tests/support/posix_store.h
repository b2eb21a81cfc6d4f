#pragma once

// POSIX only: the placement store's export file, as tests plant it for the program to find.
#include <sys/stat.h>

#include <string>

#include "support/temp_dir.h"

namespace mirut::test {

inline std::string StoreFolder(const IsolatedHome& home) { return home.ConfigDir() + "/mirut_e"; }
inline std::string StoreFile(const IsolatedHome& home) { return StoreFolder(home) + "/registry.reg"; }

inline void PlantStore(const IsolatedHome& home, const std::string& text) {
  ::mkdir(StoreFolder(home).c_str(), 0700);
  WriteAll(StoreFile(home), text);
}

}  // namespace mirut::test
