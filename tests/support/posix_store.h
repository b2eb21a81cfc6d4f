#pragma once

// POSIX only: the placement store's export file, as tests plant it for the program to find, and
// copies of the program writing it at the same time.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/regstore.h"
#include "support/temp_dir.h"

namespace mirut::test {

inline std::string StoreFolder(const IsolatedHome& home) { return home.ConfigDir() + "/mirut_e"; }
inline std::string StoreFile(const IsolatedHome& home) { return StoreFolder(home) + "/registry.reg"; }

inline void PlantStore(const IsolatedHome& home, const std::string& text) {
  ::mkdir(StoreFolder(home).c_str(), 0700);
  WriteAll(StoreFile(home), text);
}

// "W<writer>R<round>", built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a chain
// of + that starts with a literal.
inline std::string WriterValueName(int writer, int round) {
  std::string name = "W";
  name += std::to_string(writer);
  name += 'R';
  name += std::to_string(round);
  return name;
}

// Copies of the program, each a process of its own, writing key at the same time: each counts
// "Count" up once a round (a read, then a write, under one open key) and, with ownValues, stores
// "W<writer>R<round>" = round as well. True when every copy ended and every write said it stored.
inline bool WritersAtOnce(const char* key, int writers, int rounds, bool ownValues) {
  std::vector<pid_t> pids;
  for (int w = 0; w < writers; ++w) {
    const pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      int failures = 0;
      for (int r = 0; r < rounds; ++r) {
        platform::Registry reg;
        if (!reg.OpenKey(key, true)) {
          ++failures;
          continue;
        }
        const std::int32_t count = reg.ReadInteger("Count").value_or(0);
        if (!reg.WriteInteger("Count", count + 1)) ++failures;
        if (ownValues && !reg.WriteInteger(WriterValueName(w, r), r)) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    pids.push_back(pid);
  }
  bool allStored = static_cast<int>(pids.size()) == writers;
  for (const pid_t pid : pids) {
    int status = 0;
    allStored = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && allStored;
  }
  return allStored;
}

}  // namespace mirut::test
