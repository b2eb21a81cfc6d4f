// The editors' whole cycle on a save file (load, read every field as text, store every field,
// keep the old bytes in the backup history, write back) against two floors in the same folder:
// plain read()/write() of the same bytes, and a durable replace (the new bytes into a file
// beside the old, flushed, renamed over it, the folder flushed), which is what any write must
// do that can never leave a half-written file. All of them flush to the disk. Files go to
// $MIRUT_BENCH_DIR, else to the current folder (put it on the disk to be measured, not on a
// tmpfs). The paired benchmark runs a durable replace and a cycle in turn, so that the machine's
// changing load falls on both alike, and reports their ratio.
//
// BM_WriteAgainstItsFloor measures the write alone as ファイル書き込み makes it (the change check,
// the .BAK, the history, the write) against the least that work needs to be durable: one durable
// copy (the .BAK) and one durable replace. It runs on an ext4 of default options that it makes
// itself in a file, loop-mounted under /tmp, and so needs root; without it, it says so and skips.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "components/backup_history.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "platform/posix/durable_write.h"
#include "platform/save_lock.h"
#include "savefile/field_access.h"
#include "text/fieldtext.h"
#include "savefile/layout.h"

namespace {

namespace fs = std::filesystem;
namespace layout = mirut::layout;

// A folder of its own under the chosen place, removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("MIRUT_BENCH_DIR");
    std::string tmpl = std::string(base && *base ? base : ".") + "/mirut_bench_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    path_ = tmpl;
  }
  ~BenchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

const BenchFolder& Folder() {
  static const BenchFolder folder;
  return folder;
}

// A save's bytes, holding values the editors accept in every field.
std::vector<unsigned char> SaveBytes(std::int64_t size) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  unsigned x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x % 100);
  }
  return bytes;
}

// A save of the given size whose fields hold values the editors accept; name tells two saves of
// one size apart.
std::string MakeSave(std::int64_t size, const std::string& name = "MIRUT") {
  const std::string path = Folder().File(name + std::to_string(size) + ".DAT");
  if (fs::exists(path) && static_cast<std::int64_t>(fs::file_size(path)) == size) return path;
  const std::vector<unsigned char> bytes = SaveBytes(size);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || !mirut::platform::posix::WriteAll(fd, bytes.data(), bytes.size()) || ::fsync(fd) != 0) std::abort();
  ::close(fd);
  return path;
}

void Cycle(mirut::TQevFileDump& image, const layout::Field& f) {
  const auto shown = mirut::IntToStr(static_cast<std::int32_t>(mirut::LoadField(image, f.position, f.width)));
  mirut::StoreField(image, f.position, f.width, mirut::StrToInt(shown));
}

void ShowAndStoreEveryField(mirut::TQevFileDump& image) {
  for (const auto& character : layout::kCharacters) {
    image.Offset = character.base;
    for (const auto& f : layout::kCharacterFields) Cycle(image, f);
    for (const auto& f : layout::kPurseFields) {
      image.Offset = f.base;
      Cycle(image, f);
    }
  }
  for (const auto& f : layout::kJewels) {
    image.Offset = f.base;
    Cycle(image, f);
  }
  for (const auto& f : layout::kItems) {
    image.Offset = f.base;
    Cycle(image, f);
  }
}

// How the cycle finds the save and what it changes in it.
enum Variant : std::int64_t {
  kUnchanged = 0,  // written back as read: the history's newest copy already holds it
  kEdited = 1,     // one value changed every time: a new history copy every time
  kInPlace = 2,    // edited, and the save has a second name, so it is written in place
  kWithBak = 3,    // edited, and the .BAK made first, as "ファイル書き込み" does
};

// One editor window's work on one save, cycle after cycle.
class EditorCycle {
 public:
  EditorCycle(std::int64_t size, Variant variant)
      : variant_(variant), save_(MakeSave(size)), second_(save_ + ".link"), history_(Folder().File("history")) {
    image_.FileName = save_;
    if (variant == kInPlace && ::link(save_.c_str(), second_.c_str()) != 0) error_ = "no hard link";
  }
  ~EditorCycle() { ::unlink(second_.c_str()); }

  // false, with error() saying why, when a step failed.
  bool Run() {
    if (!error_.empty()) return false;
    if (!image_.ReadFile()) return Fail(image_.ErrMsg);
    ShowAndStoreEveryField(image_);
    if (variant_ != kUnchanged) {
      image_.Offset = 4040;
      image_.SetDataAsUChar(++money_, 0);
    }
    // As the editors do it; without the .BAK the history's copy stands in for it.
    mirut::TQevBackUpFile backup;
    if (variant_ == kWithBak) {
      mirut::SaveSession session(image_, backup, history_.Root());
      // ファイル書き込み looks at the save on disk first: unchanged since it was read.
      const mirut::SaveSession::Checked checked = session.CheckBeforeWrite(save_);
      if (checked.change != mirut::DiskChange::kNone) return Fail("changed on disk");
      if (!checked.backedUp) return Fail(backup.ErrMsg);
      if (session.Write({}).kind != mirut::SaveSession::Outcome::kWritten) return Fail(image_.ErrMsg);
    } else {
      mirut::BackupHistory::Planned planned = history_.PlanCopy(save_);
      if (planned.keepAt.empty() && planned.existing.empty()) return Fail(history_.ErrMsg);
      mirut::platform::SaveWriteGuard guard;
      if (!planned.existing.empty()) guard.copiesOfOld.push_back(planned.existing);
      guard.copyName = [&] { return history_.NewCopyName(planned); };
      guard.keepReplaced = planned.existing.empty();
      mirut::platform::SaveWriteResult result;
      if (!image_.WriteFile(guard, result)) return Fail(image_.ErrMsg);
      history_.Prune(planned);
    }
    return true;
  }
  const std::string& error() const { return error_; }

 private:
  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  Variant variant_;
  std::string save_, second_;
  mirut::BackupHistory history_;
  mirut::TQevFileDump image_;
  std::uint8_t money_ = 0;
  std::string error_;
};

bool ReadWhole(const std::string& path, std::unique_ptr<unsigned char[]>& buffer, std::size_t& n) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return false;
  n = static_cast<std::size_t>(st.st_size);
  buffer.reset(new unsigned char[n]);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, buffer.get() + got, n - got);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  ::close(fd);
  benchmark::DoNotOptimize(buffer.get());
  return got == n;
}

// What a program with no component would do: read the bytes, write them back, flush.
bool PlainRewrite(const std::string& path) {
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t n = 0;
  if (!ReadWhole(path, buffer, n)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  return fd >= 0 && mirut::platform::posix::WriteAll(fd, buffer.get(), n) && ::fsync(fd) == 0 && ::close(fd) == 0;
}

// The same bytes into a new file beside the old, flushed, renamed over it, the folder flushed.
bool DurableReplace(const std::string& path) {
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t n = 0;
  if (!ReadWhole(path, buffer, n)) return false;
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd >= 0 && mirut::platform::posix::WriteAll(fd, buffer.get(), n) && ::fsync(fd) == 0 && ::close(fd) == 0 &&
         ::rename(temp.c_str(), path.c_str()) == 0 && mirut::platform::posix::SyncParentDir(path);
}

void BM_EditorCycle(benchmark::State& state) {
  const std::int64_t size = state.range(0);
  EditorCycle cycle(size, static_cast<Variant>(state.range(1)));
  for (auto _ : state) {
    if (!cycle.Run()) {
      state.SkipWithError(cycle.error().c_str());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size * 2);
}

void BM_PlainIo(benchmark::State& state) {
  const std::int64_t size = state.range(0);
  const std::string path = MakeSave(size);
  for (auto _ : state) {
    if (!PlainRewrite(path)) {
      state.SkipWithError("plain rewrite");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size * 2);
  state.SetComplexityN(size);
}

void BM_DurableReplace(benchmark::State& state) {
  const std::int64_t size = state.range(0);
  const std::string path = MakeSave(size);
  for (auto _ : state) {
    if (!DurableReplace(path)) {
      state.SkipWithError("durable replace");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * size * 2);
  state.SetComplexityN(size);
}

// A durable replace of a save of its own and a cycle, in turn: cycle_ms / floor_ms is the ratio.
void BM_CycleAgainstDurableReplace(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::int64_t size = state.range(0);
  EditorCycle cycle(size, static_cast<Variant>(state.range(1)));
  const std::string floorSave = MakeSave(size, "FLOOR");
  Clock::duration floor{}, cycles{};
  for (auto _ : state) {
    const auto a = Clock::now();
    if (!DurableReplace(floorSave)) {
      state.SkipWithError("durable replace");
      break;
    }
    const auto b = Clock::now();
    if (!cycle.Run()) {
      state.SkipWithError(cycle.error().c_str());
      break;
    }
    floor += b - a;
    cycles += Clock::now() - b;
  }
  const double n = static_cast<double>(state.iterations());
  const auto ms = [n](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count() / n; };
  state.counters["floor_ms"] = ms(floor);
  state.counters["cycle_ms"] = ms(cycles);
  state.counters["ratio"] = ms(floor) > 0 ? ms(cycles) / ms(floor) : 0;
}

// An ext4 of default options, made in a file and loop-mounted under /tmp for the run: the
// numbers then do not depend on how the disk under the current folder is mounted (online
// discard makes every removed file cost far more). Unmounted and removed at the end.
class DefaultExt4 {
 public:
  DefaultExt4() {
    if (::geteuid() != 0) {
      why_ = "needs root: it makes an ext4 of default options in a file and loop-mounts it under /tmp";
      return;
    }
    std::string tmpl = "/tmp/mirut_ext4_XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
      why_ = "no folder under /tmp";
      return;
    }
    base_ = tmpl;
    image_ = base_ + "/disk.img";
    mount_ = base_ + "/mnt";
    std::error_code ec;
    fs::create_directory(mount_, ec);
    if (ec || !Run("truncate -s 1G '" + image_ + "'") || !Run("mkfs.ext4 -q -F '" + image_ + "'") ||
        !Run("mount -o loop '" + image_ + "' '" + mount_ + "'")) {
      why_ = "mkfs.ext4 or the loop mount failed";
      return;
    }
    mounted_ = true;
  }
  ~DefaultExt4() {
    if (mounted_) Run("umount '" + mount_ + "'");
    std::error_code ec;
    if (!base_.empty()) fs::remove_all(base_, ec);
  }
  // "" when it is there; else why not.
  const std::string& why() const { return why_; }
  std::string File(const std::string& name) const { return mount_ + "/" + name; }

 private:
  static bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

  std::string base_, image_, mount_, why_;
  bool mounted_ = false;
};

const DefaultExt4& Ext4() {
  static const DefaultExt4 disk;
  return disk;
}

// The write as ファイル書き込み makes it, once the person has said what to write: the check that
// the save is as it was read, the .BAK, the history and the write. The one call to switch when
// the write path changes.
bool WriteAsTheEditorsDo(mirut::TQevFileDump& image, mirut::TQevBackUpFile& backup, mirut::BackupHistory& history,
                         std::string& why) {
  mirut::SaveSession session(image, backup, history.Root());
  const mirut::SaveSession::Checked checked = session.CheckBeforeWrite(image.FileName);
  if (checked.busy || checked.change != mirut::DiskChange::kNone) {
    why = "changed on disk";
    return false;
  }
  if (!checked.backedUp) {
    why = "no .BAK: " + backup.ErrMsg;
    return false;
  }
  const mirut::SaveSession::Outcome outcome = session.Write({});
  if (outcome.kind != mirut::SaveSession::Outcome::kWritten) {
    why = outcome.message;
    return false;
  }
  return true;
}

bool Durable(int fd, const unsigned char* data, std::size_t n) {
  return fd >= 0 && mirut::platform::posix::WriteAll(fd, data, n) && ::fsync(fd) == 0 && ::close(fd) == 0;
}

// The floor of that write, in two parts. The .BAK as a durable copy: read the save, a new file,
// flushed, renamed to its name, the folder flushed.
bool DurableCopy(const std::string& path, const std::string& bak) {
  std::unique_ptr<unsigned char[]> old;
  std::size_t n = 0;
  if (!ReadWhole(path, old, n)) return false;
  const std::string temp = bak + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return Durable(fd, old.get(), n) && ::rename(temp.c_str(), bak.c_str()) == 0 &&
         mirut::platform::posix::SyncParentDir(bak);
}

// And the new bytes as a durable replace.
bool DurableReplaceWith(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string temp = path + ".new";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return Durable(fd, bytes.data(), bytes.size()) && ::rename(temp.c_str(), path.c_str()) == 0 &&
         mirut::platform::posix::SyncParentDir(path);
}

bool Put(const std::string& path, const std::vector<unsigned char>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return Durable(fd, bytes.data(), bytes.size());
}

// The write and its floor in turn, each on a save of its own on the ext4, one value edited
// every time (so that the .BAK, the history's copy and the save all change). The benchmark's
// time is the write's; ratio is write_ms / (copy_ms + replace_ms).
void BM_WriteAgainstItsFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const DefaultExt4& disk = Ext4();
  if (!disk.why().empty()) {
    state.SkipWithError(disk.why().c_str());
    return;
  }
  const std::int64_t size = state.range(0);
  std::vector<unsigned char> bytes = SaveBytes(size);
  const std::string save = disk.File("MIRUT01.DAT"), floorSave = disk.File("FLOOR.DAT");
  if (!Put(save, bytes) || !Put(floorSave, bytes)) {
    state.SkipWithError("the saves could not be made");
    return;
  }
  mirut::BackupHistory history(disk.File("history"));
  mirut::TQevFileDump image;
  image.FileName = save;
  if (!image.ReadFile()) {
    state.SkipWithError(image.ErrMsg.c_str());
    return;
  }
  std::uint8_t money = 0;
  Clock::duration copies{}, replaces{}, writes{};
  std::string why;
  for (auto _ : state) {
    ++money;
    bytes[4040] = money;
    const auto a = Clock::now();
    if (!DurableCopy(floorSave, disk.File("FLOOR.BAK"))) {
      state.SkipWithError("durable copy");
      break;
    }
    const auto b = Clock::now();
    if (!DurableReplaceWith(floorSave, bytes)) {
      state.SkipWithError("durable replace");
      break;
    }
    const auto c = Clock::now();
    image.Offset = 4040;
    image.SetDataAsUChar(money, 0);
    mirut::TQevBackUpFile backup;
    const auto d = Clock::now();
    if (!WriteAsTheEditorsDo(image, backup, history, why)) {
      state.SkipWithError(why.c_str());
      break;
    }
    const auto e = Clock::now();
    copies += b - a;
    replaces += c - b;
    writes += e - d;
    state.SetIterationTime(std::chrono::duration<double>(e - d).count());
  }
  const double n = static_cast<double>(state.iterations());
  const auto ms = [n](Clock::duration t) { return std::chrono::duration<double, std::milli>(t).count() / n; };
  const double floor = ms(copies) + ms(replaces);
  state.counters["copy_ms"] = ms(copies);
  state.counters["replace_ms"] = ms(replaces);
  state.counters["write_ms"] = ms(writes);
  state.counters["ratio"] = floor > 0 ? ms(writes) / floor : 0;
  // The figure earlier measurements gave: against the replace alone.
  state.counters["to_replace"] = ms(replaces) > 0 ? ms(writes) / ms(replaces) : 0;
}

// What the exchange and the lock add to the write, each against what it stands in for, in turn
// on the ext4: the durable replace by rename; the same by exchange, where what stood at the save's
// path is read back whole under the temporary name and that name removed; and the save's lock
// taken and let go (a file in the user's data folder, flock).
void BM_ExchangeAndLock(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const DefaultExt4& disk = Ext4();
  if (!disk.why().empty()) {
    state.SkipWithError(disk.why().c_str());
    return;
  }
  std::vector<unsigned char> bytes = SaveBytes(state.range(0));
  const std::string renamed = disk.File("RENAMED.DAT"), exchanged = disk.File("EXCHANGED.DAT");
  if (!Put(renamed, bytes) || !Put(exchanged, bytes)) {
    state.SkipWithError("the saves could not be made");
    return;
  }
  const std::string lockPath = disk.File("locks/0123456789abcdef.lock");
  Clock::duration renames{}, exchanges{}, locks{};
  std::uint8_t money = 0;
  for (auto _ : state) {
    bytes[4040] = ++money;
    const auto a = Clock::now();
    if (!DurableReplaceWith(renamed, bytes)) {
      state.SkipWithError("durable replace");
      break;
    }
    const auto b = Clock::now();
    const std::string temp = exchanged + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::unique_ptr<unsigned char[]> old;
    std::size_t n = 0;
    if (!Durable(fd, bytes.data(), bytes.size()) ||
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, exchanged.c_str(), RENAME_EXCHANGE) != 0 ||
        !ReadWhole(temp, old, n) || ::unlink(temp.c_str()) != 0 ||
        !mirut::platform::posix::SyncParentDir(exchanged)) {
      state.SkipWithError("durable exchange");
      break;
    }
    const auto c = Clock::now();
    {
      mirut::platform::SaveLock lock(lockPath, 0);
      if (!lock.held()) {
        state.SkipWithError("the lock");
        break;
      }
    }
    const auto d = Clock::now();
    renames += b - a;
    exchanges += c - b;
    locks += d - c;
    state.SetIterationTime(std::chrono::duration<double>(c - b).count());
  }
  const double n = static_cast<double>(state.iterations());
  const auto ms = [n](Clock::duration t) { return std::chrono::duration<double, std::milli>(t).count() / n; };
  state.counters["rename_ms"] = ms(renames);
  state.counters["exchange_ms"] = ms(exchanges);
  state.counters["lock_us"] = ms(locks) * 1000;
  state.counters["ratio"] = ms(renames) > 0 ? ms(exchanges) / ms(renames) : 0;
}

// Flushing waits for the disk, so wall-clock time is what counts.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(layout::kMinimumFileSize)->Arg(1 << 20)->Arg(8 << 20)->Arg(64 << 20);
  b->UseRealTime()->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void CycleSizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"size", "variant"});
  for (const std::int64_t variant : {kUnchanged, kEdited, kInPlace, kWithBak}) {
    for (const std::int64_t size : {std::int64_t{layout::kMinimumFileSize}, std::int64_t{1} << 20,
                                    std::int64_t{8} << 20, std::int64_t{64} << 20}) {
      b->Args({size, variant});
    }
  }
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}

void RealSaveVariants(benchmark::internal::Benchmark* b) {
  b->ArgNames({"size", "variant"});
  for (const std::int64_t variant : {kUnchanged, kEdited, kInPlace, kWithBak}) {
    b->Args({std::int64_t{layout::kMinimumFileSize}, variant});
  }
  b->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_EditorCycle)->Apply(CycleSizes);
BENCHMARK(BM_PlainIo)->Apply(Sizes);
BENCHMARK(BM_DurableReplace)->Apply(Sizes);
BENCHMARK(BM_CycleAgainstDurableReplace)->Apply(RealSaveVariants);
BENCHMARK(BM_WriteAgainstItsFloor)
    ->ArgName("size")
    ->Arg(layout::kMinimumFileSize)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExchangeAndLock)
    ->ArgName("size")
    ->Arg(layout::kMinimumFileSize)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
