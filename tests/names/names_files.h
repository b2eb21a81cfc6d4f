#pragma once

// Files, folders, the environment and child processes for the table of names, every name in
// UTF-8. On Windows each goes through the W functions here, in the test's own code, so that what
// the fixtures make and what they find on disk never depends on the code under test, nor on the
// ANSI code page of the run.
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mirut::names {

// The separator of the platform's paths.
std::string Sep();

// A fresh folder (its own path is ASCII), removed with everything in it when the object goes.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool MakeFolder(const std::string& path);
bool WriteBytes(const std::string& path, const std::string& bytes);
// What the file holds; none when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);
bool CopyBytes(const std::string& from, const std::string& to);
// The names in a folder as the system lists them, converted to UTF-8 (a name that does not
// convert shows as "<not UTF-16>"); "." and ".." left out.
std::set<std::string> NamesIn(const std::string& folder);

// Points the user's data folder (LOCALAPPDATA, XDG_DATA_HOME) at dir while the object lives,
// for this process and the children it starts.
class DataHome {
 public:
  explicit DataHome(const std::string& dir);
  ~DataHome();
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

 private:
  std::optional<std::string> saved_;
};

// The value of an environment variable of this process, none when unset.
std::optional<std::string> Env(const char* name);

struct RunResult {
  int code = -1;
  std::string out;  // standard output, its bytes as they came
  std::string err;  // standard error, the same
};

// Runs program with args, its output going to files in outputs (a folder of the caller's), and
// waits for it. On Windows the command line is UTF-16 (CreateProcessW).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputs);

// The command-line tool as built beside the tests.
std::string BuiltCli();

// The ANSI code page of this process; 0 where there is none (POSIX).
unsigned CodePage();

}  // namespace mirut::names
