#pragma once

#include <cstdint>
#include <string>

// The facts the editors' questions and messages about a write state, and the command-line tool
// prints: built once here, in UTF-8, without Qt.
namespace mirut {

// How the file about to be written stands against what was read or last written.
enum class DiskChange {
  kNone,      // as it was read or last written, or nothing is known of this name
  kChanged,   // there then and now, but its size, its time or its bytes differ
  kAppeared,  // not there when its name was chosen, there now
  kGone,      // there then, not now
};

namespace texts {

// The first line of the question about a change on disk (none for kNone), with its line end.
std::string DiskChangeFacts(DiskChange change, const std::string& name);

// Why a write needs a yes when the save got no .BAK: the .BAK that could not be made, and the
// history copy that holds the save as it is ("": none, historyError says why). Lines with ends.
std::string WithoutBackUpFacts(const std::string& backUpName, const std::string& historyCopy,
                               const std::string& historyError);

// A copy of what a write replaced could not be kept in the history (the write went on).
std::string HistoryProblem(const std::string& error);

// A write that failed after the save was changed in place, whose old bytes could not be put
// back: where they are now.
std::string OldBytesAt(const std::string& copy);

// Another writer of this save (the tool or an editor) did not finish within the wait.
std::string SaveBusy(const std::string& name);

}  // namespace texts
}  // namespace mirut
