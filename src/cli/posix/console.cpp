/*
 * Sends text as it stands to the standard descriptors; it is UTF-8 already, so
 * UseUtf8WhenRedirected has nothing to switch.
 */
#include "cli/console.h"

#include <unistd.h>

#include <cerrno>

namespace mirut::cli {

namespace {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the text, so the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void UseUtf8WhenRedirected() {}

bool WriteOut(std::string_view utf8) { return WriteAll(STDOUT_FILENO, utf8); }
bool WriteErr(std::string_view utf8) { return WriteAll(STDERR_FILENO, utf8); }

}  // namespace mirut::cli
