#pragma once

#include <optional>
#include <string>

#include "components/qevfileio.h"
#include "components/save_session.h"

// The steps the commands take on a save, each saying what went wrong; the std::optional ones
// give the exit status when the command cannot go on.
namespace mirut::cli {

// Takes the save's lock for the rest of the run.
std::optional<int> LockSave(SaveSession& session, const std::string& file);

// Loads the save (or a copy) into the session's image.
std::optional<int> ReadSave(SaveSession& session, TQevFileDump& image, const std::string& file, bool allowShort);

// The write as the editors make it: the .BAK and the history's copy first, then the file.
// Where the editors would ask (the file exists and got no .BAK), only withoutBak writes; where
// they would ask about a change on disk, nothing is written. done starts the line said after
// a write.
int WriteSave(SaveSession& session, const std::string& file, bool withoutBak, const std::string& done);

}  // namespace mirut::cli
