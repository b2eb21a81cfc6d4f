#include "components/backup_history.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include "components/pathsplit.h"
#include "platform/file_access.h"
#include "platform/file_copy.h"
#include "platform/folders.h"
#include "text/fieldtext.h"

// The history's layout, for people as much as for the program:
//   <root>/MIRUT01.DAT-1a2b3c4d/                  one folder per save: its name and a short hash
//     path.txt                                    of its full path, which this file names
//     MIRUT01_000001_2026-12-20_08-52-08_first.DAT   the first copy ever made, kept for good
//     MIRUT01_000002_2026-12-21_19-03-44.DAT         later ones, numbered so that they sort
// A copy keeps the save's extension, so that it can be opened, or copied back, as a save.
namespace mirut {

namespace {

using platform::PathSeparator;

constexpr const char* kPathFile = "path.txt";
constexpr const char* kFirstMark = "_first";
constexpr std::size_t kSequenceDigits = 6;
// A copy's name is read with at most this many digits, so no copy may get a longer number.
constexpr std::size_t kMaxSequenceDigits = 18;
constexpr unsigned long long kLastSequence = 999'999'999'999'999'999ull;
static_assert(kLastSequence < std::numeric_limits<unsigned long long>::max());
constexpr std::size_t kWhenLength = 19;     // YYYY-MM-DD_HH-MM-SS
constexpr std::size_t kMaxNameInFolder = 64;  // bytes of the save's name in its folder's name
constexpr int kMaxFolderCandidates = 100;

std::string Join(const std::string& dir, const std::string& name) { return dir + PathSeparator() + name; }

std::string Quoted(const char* before, const std::string& name, const char* after) {
  return before + name + after;
}

// A hash that is the same on every platform and in every run: 32-bit FNV-1a, in hexadecimal.
std::string ShortHash(const std::string& text) {
  std::uint32_t h = 2166136261u;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(h));
  return hex;
}

// The length of the UTF-8 sequence that starts at text[at]; 1 for a byte that starts none (a
// POSIX name may hold any bytes), which then stands for itself.
std::size_t SequenceAt(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t width = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  if (at + width > text.size()) return 1;
  for (std::size_t i = 1; i < width; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return width;
}

// At most n bytes of text, never half of a UTF-8 sequence.
std::string CutAt(const std::string& text, std::size_t n) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t width = SequenceAt(text, end);
    if (end + width > n) break;
    end += width;
  }
  return text.substr(0, end);
}

bool DigitsAt(const std::string& s, std::size_t from, std::size_t count) {
  return from + count <= s.size() && IsDigits(std::string_view(s).substr(from, count));
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// What the name of a copy says of it.
struct CopyName {
  unsigned long long sequence = 0;
  std::string when;  // YYYY-MM-DD HH:MM:SS
  bool first = false;
};

// stem_<sequence>_<YYYY-MM-DD_HH-MM-SS>[_first]<extension>; nullopt for any other name.
std::optional<CopyName> ParseCopyName(const std::string& name, const std::string& stem, const std::string& ext) {
  const std::string head = stem + "_";
  if (name.size() < head.size() + ext.size() || name.compare(0, head.size(), head) != 0 || !EndsWith(name, ext)) {
    return std::nullopt;
  }
  std::string mid = name.substr(head.size(), name.size() - head.size() - ext.size());
  CopyName parsed;
  if (EndsWith(mid, kFirstMark)) {
    parsed.first = true;
    mid.resize(mid.size() - std::string(kFirstMark).size());
  }
  const std::size_t underscore = mid.find('_');
  if (underscore == std::string::npos || underscore == 0 || underscore > kMaxSequenceDigits ||
      !DigitsAt(mid, 0, underscore) || mid.size() != underscore + 1 + kWhenLength) {
    return std::nullopt;
  }
  const std::string when = mid.substr(underscore + 1);
  // YYYY-MM-DD_HH-MM-SS
  if (!DigitsAt(when, 0, 4) || when[4] != '-' || !DigitsAt(when, 5, 2) || when[7] != '-' || !DigitsAt(when, 8, 2) ||
      when[10] != '_' || !DigitsAt(when, 11, 2) || when[13] != '-' || !DigitsAt(when, 14, 2) || when[16] != '-' ||
      !DigitsAt(when, 17, 2)) {
    return std::nullopt;
  }
  parsed.sequence = std::stoull(mid.substr(0, underscore));
  parsed.when = when.substr(0, 10) + " " + when.substr(11, 2) + ":" + when.substr(14, 2) + ":" + when.substr(17, 2);
  return parsed;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  char text[32] = {};
  // The program has no threads of its own, so the shared buffer of localtime is safe here.
  if (const std::tm* local = std::localtime(&now)) std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", local);
  return text[0] ? text : "0000-00-00_00-00-00";
}

bool EndsInALineEnd(const std::string& text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// What path.txt holds; nullopt when there is no such file.
std::optional<std::string> NoteIn(const std::string& folder) {
  std::vector<unsigned char> bytes;
  if (platform::ReadWholeFile(Join(folder, kPathFile), bytes) != platform::FileStatus::kOk) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

// Whether a note names canonical. It is written as the path and one "\n"; a path that itself
// ends in a line end (POSIX allows it) is named by that note alone. For any other path the
// note's line ends are left out, so that a note an editor saved with "\r\n", or none, still
// names it.
bool NoteNames(const std::string& note, const std::string& canonical) {
  if (note.size() == canonical.size() + 1 && note.back() == '\n' && note.compare(0, canonical.size(), canonical) == 0) {
    return true;
  }
  if (EndsInALineEnd(canonical)) return false;
  std::size_t end = note.size();
  while (end > 0 && (note[end - 1] == '\n' || note[end - 1] == '\r')) --end;
  return end == canonical.size() && note.compare(0, end, canonical) == 0;
}


// Whether a note reads as a full path, of this system or of another (a history copied from
// another machine): a root, then no NUL or other control byte but line ends. Anything else
// (empty, binary, a bare name) says nothing of whose folder it is.
bool NoteIsAPath(const std::string& note) {
  std::size_t end = note.size();
  while (end > 0 && (note[end - 1] == '\n' || note[end - 1] == '\r')) --end;
  if (end == 0) return false;
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  const bool rooted = note[0] == '/' || note[0] == '\\' ||
                      (end >= 3 && letter(note[0]) && note[1] == ':' && (note[2] == '\\' || note[2] == '/'));
  return rooted && std::none_of(note.begin(), note.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           return (u < 0x20 && c != '\n' && c != '\r') || u == 0x7F;
         });
}

bool IsSeparator(char c) { return c == PathSeparator() || c == '/'; }

// The full path of a save as CanonicalName gives it, also when its folder is gone (removed, or
// renamed): the nearest part of the path that can still be found is resolved as it was when
// the copies were made, and the rest is taken as written, "." and ".." read as they stand, so
// that the history's hash and note still match.
std::optional<std::string> FullNameOfSave(const std::string& save) {
  if (std::optional<std::string> canonical = platform::CanonicalName(save)) return canonical;
  std::vector<std::string> rest;  // the pieces after head, in order
  std::string head = save;
  std::optional<std::string> found;
  while (!found) {
    std::size_t end = head.size();
    while (end > 0 && IsSeparator(head[end - 1])) --end;
    std::size_t cut = end;
    while (cut > 0 && !IsSeparator(head[cut - 1])) --cut;
    if (cut == 0 || cut == end) return std::nullopt;
    rest.insert(rest.begin(), head.substr(cut, end - cut));
    std::size_t keep = cut - 1;
    while (keep > 0 && IsSeparator(head[keep - 1])) --keep;
    // A root keeps its separator: "C:" alone is the drive's current folder.
    head = head.substr(0, keep == 0 || head[keep - 1] == ':' ? keep + 1 : keep);
    found = platform::CanonicalName(head);
  }
  std::string full = *found;
  // Where names ignore case the system gives them in one case: a name below the found part
  // takes the form it would have in the folder above that part, which is there.
  const std::size_t top = full.find_last_of(PathSeparator());
  const std::string there = top == std::string::npos ? "" : full.substr(0, top + 1);
  for (const std::string& piece : rest) {
    if (piece == ".") continue;
    const std::size_t last = full.find_last_of(PathSeparator());
    if (piece == "..") {
      if (last != std::string::npos && last + 1 < full.size()) {
        full.resize(last == 0 || full[last - 1] == ':' ? last + 1 : last);
      }
      continue;
    }
    std::string name = piece;
    if (PathSeparator() != '/' && !there.empty()) {
      if (const std::optional<std::string> formed = platform::CanonicalName(there + piece)) {
        name = formed->substr(formed->find_last_of(PathSeparator()) + 1);
      }
    }
    if (full.empty() || full.back() != PathSeparator()) full += PathSeparator();
    full += name;
  }
  return full;
}

}  // namespace

// Where one save's copies are, found once per call.
struct BackupHistory::Place {
  std::string canonical;  // the save's full path
  std::string folder;     // its folder in the history
  PathParts parts;        // of canonical: the copies' names are made from them
  bool noted = false;     // the folder's path.txt names the save already
};

BackupHistory::BackupHistory(std::string root) : root_(std::move(root)) {
  if (root_.empty()) {
    const std::string data = platform::UserDataDir();
    if (!data.empty()) root_ = Join(data, "backups");
  }
}

std::optional<BackupHistory::Place> BackupHistory::Locate(const std::string& save) const {
  if (root_.empty()) return std::nullopt;
  Place place;
  // A save that is gone still has its history, to be put back from.
  std::optional<std::string> canonical = FullNameOfSave(save);
  if (!canonical) return std::nullopt;
  place.canonical = std::move(*canonical);
  place.parts = SplitPath(place.canonical);
  const std::string name = place.parts.name + place.parts.extension;
  // Appended rather than "-" + ..., over which GCC 12 at -O3 warns of a bogus overlap.
  std::string hash = "-";
  hash += ShortHash(place.canonical);
  const std::string base = Join(root_, CutAt(name, kMaxNameInFolder) + hash);
  // The name was once cut at a byte, maybe inside a character; a history begun then stays where
  // it is, found by its note.
  if (const std::string older = Join(root_, name.substr(0, kMaxNameInFolder) + hash); older != base) {
    for (int n = 1; n <= kMaxFolderCandidates; ++n) {
      const std::string folder = n == 1 ? older : older + "-" + std::to_string(n);
      const std::optional<std::string> note = NoteIn(folder);
      if (!note) break;
      if (NoteNames(*note, place.canonical)) {
        place.folder = folder;
        place.noted = true;
        return place;
      }
    }
  }
  // Two saves whose paths share a hash: the second gets the next free name. A folder without a
  // note is new, or lost its note, and is taken as it is; so is the first one named after the
  // save whose note names no path, unless a later one names the save.
  std::optional<std::string> unnoted;
  for (int n = 1; n <= kMaxFolderCandidates; ++n) {
    const std::string folder = n == 1 ? base : base + "-" + std::to_string(n);
    const std::optional<std::string> note = NoteIn(folder);
    if (note && NoteNames(*note, place.canonical)) {
      place.folder = folder;
      place.noted = true;
      return place;
    }
    if (!note) {
      if (!unnoted) unnoted = folder;
      break;
    }
    if (!unnoted && !NoteIsAPath(*note)) unnoted = folder;
  }
  if (!unnoted) return std::nullopt;
  place.folder = *unnoted;
  place.noted = false;
  return place;
}

std::vector<BackupHistory::Copy> BackupHistory::CopiesIn(const Place& place, unsigned long long* next,
                                                          bool sized) const {
  std::vector<std::pair<unsigned long long, Copy>> found;
  unsigned long long last = 0;
  for (const std::string& name : platform::ListFolder(place.folder)) {
    const std::optional<CopyName> parsed = ParseCopyName(name, place.parts.name, place.parts.extension);
    if (!parsed) continue;
    last = std::max(last, parsed->sequence);
    found.push_back({parsed->sequence, Copy{Join(place.folder, name), parsed->when, 0, parsed->first, parsed->sequence}});
  }
  if (next) *next = last + 1;
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.path < b.second.path;
  });
  std::vector<Copy> copies;
  for (auto& entry : found) {
    if (sized) {
      const std::optional<std::uint64_t> size = platform::RegularFileSize(entry.second.path);
      if (!size) continue;  // a folder or a device that happens to be named like a copy
      entry.second.size = *size;
    }
    copies.push_back(std::move(entry.second));
  }
  return copies;
}

std::string BackupHistory::FolderFor(const std::string& save) const {
  const std::optional<Place> place = Locate(save);
  return place ? place->folder : "";
}

std::vector<BackupHistory::Copy> BackupHistory::List(const std::string& save) const {
  const std::optional<Place> place = Locate(save);
  return place ? CopiesIn(*place, nullptr, true) : std::vector<Copy>{};
}

BackupHistory::Planned BackupHistory::PlanCopy(const std::string& save) {
  if (root_.empty()) {
    ErrMsg = "バックアップ履歴の保存場所がわかりません。";
    return {};
  }
  const std::optional<Place> place = Locate(save);
  const std::optional<std::uint64_t> size = place ? platform::RegularFileSize(place->canonical) : std::nullopt;
  if (!size) {
    ErrMsg = Quoted("履歴に保存するファイル「", save, "」を読み込めません。");
    return {};
  }
  if (!platform::MakeFolders(place->folder)) {
    ErrMsg = Quoted("履歴フォルダ「", place->folder, "」を作成できません。");
    return {};
  }
  // What a write killed while copying here left, also when this write needs no new copy.
  platform::RemoveLeftovers(place->folder);
  // The note that says whose copies these are; without it the copies are still worth having.
  if (!place->noted) {
    const std::string note = place->canonical + "\n";
    platform::WriteWholeFile(Join(place->folder, kPathFile), reinterpret_cast<const unsigned char*>(note.data()),
                             note.size());
  }

  unsigned long long sequence = 1;
  // Sizes are looked up only where they are needed: a write of the same bytes needs one.
  std::vector<Copy> copies = CopiesIn(*place, &sequence, false);
  // A copy that is the save itself under a second name (a write ended between giving the old
  // file its name here and replacing it) is no copy, and would make the save's next write go in
  // place, through both names.
  while (!copies.empty() && platform::AreOneFile(copies.back().path, place->canonical) &&
         platform::RemoveFile(copies.back().path)) {
    copies.pop_back();
  }
  // Writing the same bytes again adds nothing to the history: the newest copy covers it.
  if (!copies.empty() && platform::RegularFileSize(copies.back().path) == *size) {
    std::vector<unsigned char> now, newest;
    if (platform::ReadWholeFile(place->canonical, now) == platform::FileStatus::kOk &&
        platform::ReadWholeFile(copies.back().path, newest) == platform::FileStatus::kOk && newest == now) {
      Planned same;
      same.existing = copies.back().path;
      same.place = std::make_shared<const Place>(*place);
      same.next = sequence;
      return same;
    }
  }
  Planned plan;
  plan.place = std::make_shared<const Place>(*place);
  plan.next = sequence;
  plan.keepAt = NewCopyName(plan);
  return plan;
}

std::string BackupHistory::NewCopyName(Planned& plan) {
  if (!plan.place) return "";
  const Place& place = *plan.place;
  unsigned long long sequence = 1;
  const bool none = CopiesIn(place, &sequence, false).empty();
  sequence = std::max(sequence, plan.next);
  // A number past the last one would make a copy that is never listed, pruned or put back.
  if (sequence > kLastSequence) {
    ErrMsg = Quoted("履歴フォルダ「", place.folder, "」の通し番号が上限に達したため、履歴に保存できません。");
    return "";
  }
  plan.next = sequence + 1;
  std::string number = std::to_string(sequence);
  if (number.size() < kSequenceDigits) number.insert(0, kSequenceDigits - number.size(), '0');
  const PathParts& parts = place.parts;
  return Join(place.folder, parts.name + "_" + number + "_" + Now() + (none ? kFirstMark : "") + parts.extension);
}

void BackupHistory::Prune(const Planned& plan) {
  if (plan.place) PruneIn(*plan.place);
}

void BackupHistory::DropDuplicate(const Planned& plan) {
  if (plan.existing.empty() || !plan.place) return;
  const PathParts copy = SplitPath(plan.existing);
  const std::optional<CopyName> parsed =
      ParseCopyName(copy.name + copy.extension, plan.place->parts.name, plan.place->parts.extension);
  if (parsed && !parsed->first) platform::RemoveFile(plan.existing);
}

void BackupHistory::Prune(const std::string& save) {
  if (const std::optional<Place> place = Locate(save)) PruneIn(*place);
}

// The mark goes with the oldest copy there is, and with no other: a copy named first may never
// have been made, or have gone again (a write that put the bytes it replaced back), while a copy
// named after it stays; and two copies named while the folder was empty are both marked. A copy
// changes its name by a durable copy under the new one; where that fails it keeps the old.
void BackupHistory::MarkTheOldest(const Place& place, std::vector<Copy>& copies) const {
  const std::string& ext = place.parts.extension;
  const std::string mark = kFirstMark;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    Copy& c = copies[i];
    const bool first = i == 0;
    if (c.first == first) continue;
    if (names.empty()) names = platform::ListFolder(place.folder);
    const std::string body = c.path.substr(0, c.path.size() - ext.size());
    const std::string renamed = first ? body + mark + ext : body.substr(0, body.size() - mark.size()) + ext;
    const std::string name = renamed.substr(place.folder.size() + 1);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (!platform::CopyFileReplacing(c.path, renamed)) continue;
    names.push_back(name);
    if (!platform::RemoveFile(c.path)) {
      platform::RemoveFile(renamed);
      continue;
    }
    c.path = renamed;
    c.first = first;
  }
}

// Within the bounds, oldest first; the first copy and the newest always stay.
void BackupHistory::PruneIn(const Place& place) {
  std::vector<Copy> copies = CopiesIn(place, nullptr, true);
  MarkTheOldest(place, copies);
  std::vector<Copy> recent;
  std::uint64_t bytesKept = 0;
  for (Copy& c : copies) {
    if (c.first) continue;
    recent.push_back(c);
    bytesKept += c.size;
  }
  std::size_t count = recent.size();
  for (std::size_t i = 0; i + 1 < recent.size(); ++i) {
    if (count <= kMaxRecent && bytesKept <= kMaxRecentBytes) break;
    if (!platform::RemoveFile(recent[i].path)) break;
    --count;
    bytesKept -= recent[i].size;
  }
}

std::string BackupHistory::Keep(const std::string& save) {
  const Planned planned = PlanCopy(save);
  if (planned.keepAt.empty()) return planned.existing;
  if (!platform::CopyFileReplacing(save, planned.keepAt)) {
    ErrMsg = Quoted("履歴へのコピー「", planned.keepAt, "」を作成できません。");
    return "";
  }
  Prune(planned);
  return planned.keepAt;
}

}  // namespace mirut
