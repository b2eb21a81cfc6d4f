// The placement store's export file: reading and writing a store of many keys, a value of many
// continuation lines, and one restore and one save through the store as a window makes them.
// The store's folder goes to $MIRUT_BENCH_DIR, else to the current folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/posix/durable_write.h"
#include "platform/posix/regfile.h"
#include "platform/regstore.h"

namespace {

namespace rf = mirut::platform::regfile;
using mirut::platform::Registry;

constexpr const char* kWindowKey = "SOFTWARE\\QEV\\MIRUT_E\\UNIT1";

// keys keys, each with a window's four placement values.
rf::Document ManyKeys(std::int64_t keys) {
  rf::Document doc;
  for (std::int64_t i = 0; i < keys; ++i) {
    rf::Key& k = doc.MakeKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" + std::to_string(i % 37) + "\\Tool" +
                             std::to_string(i));
    for (const char* name : {"Top", "Left", "Width", "Height"}) k.SetDword(name, static_cast<std::uint32_t>(i));
  }
  return doc;
}

void BM_Parse(benchmark::State& state) {
  const std::string text = rf::Serialize(ManyKeys(state.range(0)));
  for (auto _ : state) {
    rf::Parsed p = rf::Parse(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
  state.counters["file_KiB"] = static_cast<double>(text.size()) / 1024;
}
BENCHMARK(BM_Parse)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_Serialize(benchmark::State& state) {
  const rf::Document doc = ManyKeys(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = rf::Serialize(doc);
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Serialize)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One binary value that goes on over the given number of continuation lines.
void BM_ParseContinuedHex(benchmark::State& state) {
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"Big\"=hex:00";
  for (std::int64_t i = 0; i < state.range(0); ++i) text += ",\\\r\n  01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,18,19";
  text += "\r\n";
  for (auto _ : state) {
    rf::Parsed p = rf::Parse(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseContinuedHex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// A store of 10,000 other keys beside the window's own, in a folder of its own.
class Store {
 public:
  Store() {
    const char* base = std::getenv("MIRUT_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : ".") + "/mirut_regbench_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    dir_ = tmpl;
    rf::Document doc = ManyKeys(10000);
    rf::Key& own = doc.MakeKey(std::string("HKEY_LOCAL_MACHINE\\") + kWindowKey);
    for (const char* name : {"Top", "Left", "Width", "Height"}) own.SetDword(name, 100);
    if (!mirut::platform::posix::ReplaceFileAtomically(dir_ + "/registry.reg", rf::Serialize(doc), 0600)) std::abort();
    Registry::SetRoot(dir_);
  }
  ~Store() {
    Registry::SetRoot("");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::string dir_;
};

void BM_RestorePlacement(benchmark::State& state) {
  const Store store;
  for (auto _ : state) {
    Registry reg;
    if (!reg.OpenKey(kWindowKey, false)) state.SkipWithError("no key");
    for (const char* name : {"Top", "Left", "Width", "Height"}) benchmark::DoNotOptimize(reg.ReadInteger(name));
  }
}
BENCHMARK(BM_RestorePlacement)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each of the four values is written through to the disk, as the save makes them.
void BM_SavePlacement(benchmark::State& state) {
  const Store store;
  std::int32_t v = 0;
  for (auto _ : state) {
    Registry reg;
    if (!reg.OpenKey(kWindowKey, true)) state.SkipWithError("no key");
    for (const char* name : {"Top", "Left", "Width", "Height"}) {
      if (!reg.WriteInteger(name, ++v)) state.SkipWithError("not written");
    }
  }
}
BENCHMARK(BM_SavePlacement)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
