#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "platform/file_access.h"

#ifdef _WIN32
#include "cli/arguments.h"
#endif

namespace {

template <typename Body>
int Guarded(Body body) {
  // A save larger than the user's file-size limit is a failed write, not the end of the program.
  mirut::platform::IgnoreFileSizeSignal();
  try {
    return body();
  } catch (const std::exception& e) {
    mirut::cli::WriteErr(std::string("mirut_cli: ") + e.what() + "\n");
    return mirut::cli::kNotWritten;
  }
}

}  // namespace

#ifdef _WIN32
// The command line as the system keeps it, in UTF-16: the narrow arguments would have lost every
// character outside the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  return Guarded([&] {
    std::vector<std::string> args;
    std::string problem;
    if (!mirut::cli::Utf8Arguments(argc, argv, args, problem)) return mirut::cli::RefuseCommandLine(args, problem);
    return mirut::cli::Run(args);
  });
}
#else
int main(int argc, char** argv) {
  return Guarded([&] { return mirut::cli::Run(std::vector<std::string>(argv + 1, argv + argc)); });
}
#endif
