// The placement store's export file: whatever a file holds, what is read from it and written
// back must read back as exactly that, with no line lost on the way, and be written the same
// way again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/posix/regfile.h"

namespace rf = mirut::platform::regfile;

namespace {

[[noreturn]] void Disagree(const char* what) {
  std::fprintf(stderr, "regfile: %s\n", what);
  std::abort();
}

bool Same(const rf::Document& a, const rf::Document& b) {
  if (a.Keys().size() != b.Keys().size()) return false;
  for (std::size_t k = 0; k < a.Keys().size(); ++k) {
    const rf::Key& x = a.Keys()[k];
    const rf::Key& y = b.Keys()[k];
    if (x.Path() != y.Path() || x.Values().size() != y.Values().size()) return false;
    for (std::size_t i = 0; i < x.Values().size(); ++i) {
      const rf::Value& v = x.Values()[i];
      const rf::Value& w = y.Values()[i];
      if (v.name != w.name || v.type != w.type || v.dword != w.dword || v.data != w.data || v.kind != w.kind) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const rf::Parsed first = rf::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string written = rf::Serialize(first.doc);
  const rf::Parsed again = rf::Parse(written);
  if (again.dropped != 0) Disagree("a line it wrote does not read");
  if (!Same(first.doc, again.doc)) Disagree("what it wrote reads as something else");
  if (rf::Serialize(again.doc) != written) Disagree("written differently the second time");
  return 0;
}
