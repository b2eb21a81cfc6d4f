#include <exception>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "platform/file_access.h"
#include "platform/native_text.h"

int main(int argc, char** argv) {
  // A save larger than the user's file-size limit is a failed write, not the end of the program.
  mirut::platform::IgnoreFileSizeSignal();
  try {
    return mirut::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    mirut::cli::WriteErr("mirut_cli: " + mirut::platform::Utf8Text(e.what()) + "\n");
    return mirut::cli::kNotWritten;
  }
}
