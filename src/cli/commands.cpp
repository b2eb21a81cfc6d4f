#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/console.h"
#include "cli/fields.h"
#include "cli/help.h"
#include "components/backup_history.h"
#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "components/save_texts.h"
#include "platform/folders.h"
#include "savefile/layout.h"
#include "text/fieldtext.h"

// Every text here is UTF-8 until it is written out, as are the core's messages and paths and the
// command line.
namespace mirut::cli {

namespace {

constexpr SaveSession::SaveSizes kSaveSizes{static_cast<std::uint64_t>(layout::kMinimumFileSize), layout::kMaximumFileSize};

constexpr std::string_view kUtf8Option = "--utf8";

// Output leaves in UTF-8 from the first line on, whatever goes wrong on the command line after
// the option.
void TakeOutputOptions(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return;
    if (a == kUtf8Option) UseUtf8WhenRedirected();
  }
}

struct CommandLine {
  std::string command;
  std::vector<std::string> operands;
  bool help = false;
  bool json = false;
  bool allowShort = false;
  bool withoutBak = false;
};

void Say(const std::string& utf8) { WriteOut(utf8 + "\n"); }
void Complain(const std::string& utf8) { WriteErr(utf8 + "\n"); }

// A name from the command line or the core, in the brackets the messages put around names.
std::string Named(const std::string& name) { return "「" + name + "」"; }

int UsageError(const std::string& what) {
  WriteErr("mirut_cli: " + what + "\n" + std::string(UsageHint()));
  return kUsage;
}

std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* problem) {
  CommandLine line;
  bool optionsEnd = false;
  for (const std::string& a : args) {
    if (!optionsEnd && (a == "--help" || a == "-h")) {
      line.help = true;
    } else if (!optionsEnd && a == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && a == "--json") {
      line.json = true;
    } else if (!optionsEnd && a == "--allow-short") {
      line.allowShort = true;
    } else if (!optionsEnd && a == "--without-bak") {
      line.withoutBak = true;
    } else if (!optionsEnd && a == kUtf8Option) {
      // Taken before anything is parsed: see Run.
    } else if (!optionsEnd && a.size() > 2 && a.compare(0, 2, "--") == 0) {
      *problem = "オプション「" + a + "」はありません。";
      return std::nullopt;
    } else if (line.command.empty()) {
      line.command = a;
    } else {
      line.operands.push_back(a);
    }
  }
  return line;
}

// The option given to a command that has no use for it is a mistake worth naming.
std::optional<std::string> MisplacedOption(const CommandLine& line) {
  const std::string& c = line.command;
  if (line.json && c != "dump") return "--json";
  if (line.allowShort && c == "backups") return "--allow-short";
  if (line.withoutBak && (c == "dump" || c == "backups")) return "--without-bak";
  return std::nullopt;
}

// How long a run waits for another writer of the same save (another run, an editor's write).
constexpr int kLockWait = 30000;

// Takes the save's lock for the rest of the run; the exit status when another writer held it.
std::optional<int> LockSave(SaveSession& session, const std::string& file) {
  if (session.Lock(file, kLockWait)) return std::nullopt;
  Complain(texts::SaveBusy(file));
  return kNotWritten;
}

// Loads the save into the session's image; the exit status when it cannot be used.
std::optional<int> ReadSave(SaveSession& session, TQevFileDump& image, const std::string& file, bool allowShort) {
  SaveSession::Loaded loaded = session.Load(file, kSaveSizes);
  if (loaded.kind == SaveSession::Loaded::kOddSize) {
    // No save is this large, and holding it whole costs as much memory as the file is long.
    if (loaded.tooLarge) {
      Complain("ファイル" + Named(file) + "は " + std::to_string(loaded.size) + " バイトで、セーブデータの " +
               std::to_string(layout::kMaximumFileSize) + " バイト（" +
               std::to_string(layout::kMaximumFileSize >> 20) + " MiB）を超えています。\n使っていません。");
      return kCannotRead;
    }
    if (!allowShort) {
      Complain("ファイル" + Named(file) + "は " + std::to_string(loaded.size) +
               " バイトで、セーブデータの項目がすべて入る 9,642 バイトに足りません。\n"
               "使っていません。短いファイルのまま使うには --allow-short を付けてください。");
      return kCannotRead;
    }
    loaded = session.Load(file, kSaveSizes, true);
  }
  if (loaded.kind != SaveSession::Loaded::kLoaded) {
    Complain(image.ErrMsg);
    return kCannotRead;
  }
  return std::nullopt;
}

// The write as the editors make it: the .BAK and the history's copy first, then the file.
// Where the editors would ask (the file exists and got no .BAK), only --without-bak writes; where
// they would ask about a change on disk, nothing is written.
int WriteSave(SaveSession& session, const std::string& file, bool withoutBak, const std::string& done) {
  const SaveSession::Checked checked = session.CheckBeforeWrite(Trim(file));
  if (checked.busy) {
    Complain(texts::SaveBusy(file));
    return kNotWritten;
  }
  if (checked.change != DiskChange::kNone) {
    Complain(texts::DiskChangeFacts(checked.change, file) + "書き込んでいません。");
    return kChangedOnDisk;
  }
  if (checked.NeedsConsent()) {
    const std::string text = texts::WithoutBackUpFacts(checked.backUpName, checked.historyCopy, checked.historyError);
    if (!withoutBak) {
      Complain(text + "書き込んでいません。.BAK なしで書き込むには --without-bak を付けてください。");
      return kNotWritten;
    }
    Complain(text + "--without-bak が指定されているので、.BAK なしで書き込みます。");
  }
  const SaveSession::Outcome outcome = session.Write({false, withoutBak});
  if (!outcome.historyProblem.empty()) Complain("警告: " + texts::HistoryProblem(outcome.historyProblem));
  switch (outcome.kind) {
    case SaveSession::Outcome::kWritten:
      Say(done + "データを書き換えました。");
      return kDone;
    case SaveSession::Outcome::kChangedOnDisk:
      // Said only when it is so: the warning above tells when the history took no copy.
      Complain(texts::DiskChangeFacts(DiskChange::kChanged, file) + "書き込んでいません。" +
               (outcome.historyProblem.empty() ? "そのファイルは、バックアップ履歴にもコピーしてあります。" : ""));
      return kChangedOnDisk;
    default:
      Complain(outcome.message);
      return kNotWritten;
  }
}

// The character that starts at utf8[i] (the program's own texts, valid UTF-8); i moves past it.
std::uint32_t NextCharacter(std::string_view utf8, std::size_t& i) {
  const auto b = static_cast<unsigned char>(utf8[i]);
  const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  std::uint32_t c = length == 1 ? b : b & (0x7F >> length);
  for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
  i += length;
  return c;
}

// Columns of text in a terminal: East Asian wide characters take two.
std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::uint32_t c = NextCharacter(utf8, i);
    const bool narrow = c < 0x1100 || (c >= 0xFF61 && c <= 0xFF9F) || (c >= 0xFFE8 && c <= 0xFFEE);
    width += narrow ? 1 : 2;
  }
  return width;
}

std::string PaddedTo(const std::string& utf8, std::size_t width) {
  const std::size_t w = DisplayWidth(utf8);
  return w >= width ? utf8 : utf8 + std::string(width - w, ' ');
}

// A JSON string of ASCII alone: whatever the terminal's encoding, the bytes are the same.
std::string JsonString(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  auto escape = [](std::uint32_t unit) {
    std::string e = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) e += kHex[(unit >> shift) & 0xF];
    return e;
  };
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t c = NextCharacter(utf8, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0x10000) {
      c -= 0x10000;
      out += escape(0xD800 + (c >> 10));
      out += escape(0xDC00 + (c & 0x3FF));
    } else {
      out += escape(c);
    }
  }
  return out + "\"";
}

bool IsNumber(const std::string& text) {
  return !text.empty() && (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'));
}

int Dump(const CommandLine& line) {
  if (line.operands.size() != 1) return UsageError("dump にはファイルを 1 つ指定してください。");
  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session(image, backup);
  if (const auto failed = ReadSave(session, image, line.operands[0], line.allowShort)) return *failed;

  const std::vector<NamedField>& fields = AllFields();
  std::string out;
  if (line.json) {
    out = "[\n";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const NamedField& f = fields[i];
      const std::string value = ShownValue(image, f);
      out += "  {\"key\": " + JsonString(f.key) + ", \"label\": " + JsonString(f.label) +
             ", \"offset\": " + std::to_string(f.Offset()) + ", \"width\": " + std::to_string(f.field->width) +
             ", \"max\": " + std::to_string(f.field->max) +
             ", \"value\": " + (IsNumber(value) ? value : JsonString(value)) + "}" +
             (i + 1 < fields.size() ? ",\n" : "\n");
    }
    out += "]\n";
  } else {
    std::size_t keyWidth = 0, labelWidth = 0;
    for (const NamedField& f : fields) {
      keyWidth = std::max(keyWidth, f.key.size());
      labelWidth = std::max(labelWidth, DisplayWidth(f.label));
    }
    for (const NamedField& f : fields)
      out += PaddedTo(f.key, keyWidth + 2) + PaddedTo(f.label, labelWidth + 2) + ShownValue(image, f) + "\n";
  }
  if (!WriteOut(out)) {
    Complain("結果を出力できませんでした。");
    return kOutputFailed;
  }
  return kDone;
}

int Set(const CommandLine& line) {
  if (line.operands.size() < 2) return UsageError("set にはファイルと、キー=値 を 1 つ以上指定してください。");
  const std::string& file = line.operands[0];
  std::vector<std::pair<const NamedField*, std::int32_t>> values;
  bool refused = false;
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    const std::string& a = line.operands[i];
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos) {
      Complain(Named(a) + "は キー=値 の形ではありません。");
      refused = true;
      continue;
    }
    const std::string key = a.substr(0, eq);
    const NamedField* f = FindField(key);
    if (!f) {
      Complain("キー" + Named(key) + "はありません（すべてのキーは mirut_cli dump で表示できます）。");
      refused = true;
      continue;
    }
    const ParsedValue parsed = ParseValue(*f, std::string_view(a).substr(eq + 1));
    if (!parsed.value) {
      Complain(f->key + ": " + parsed.message);
      refused = true;
      continue;
    }
    values.emplace_back(f, *parsed.value);
  }
  if (refused) {
    Complain("何も書き込んでいません。");
    return kRejectedValue;
  }

  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session(image, backup);
  // Held from the read to the end of the write: a second run reads what this one wrote.
  if (const auto busy = LockSave(session, file)) return *busy;
  if (const auto failed = ReadSave(session, image, file, line.allowShort)) return *failed;
  for (const auto& [f, value] : values) StoreValue(image, *f, value);
  return WriteSave(session, file, line.withoutBak, "");
}

std::string Right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The copy's file name alone, split where the path really has a separator.
std::string CopyName(const std::string& path) {
  const PathParts parts = SplitPath(path);
  return parts.name + parts.extension;
}

int Backups(const CommandLine& line) {
  if (line.operands.size() != 1) return UsageError("backups にはファイルを 1 つ指定してください。");
  const std::string& file = line.operands[0];
  BackupHistory history;
  const std::vector<BackupHistory::Copy> copies = history.List(file);
  if (copies.empty()) {
    Say(Named(file) + "のバックアップ履歴にコピーはありません。");
    return kDone;
  }
  std::string out = Named(file) + "のバックアップ履歴（" + history.FolderFor(file) + "）\n";
  out += "番号  日時                 バイト数  ファイル\n";
  for (const BackupHistory::Copy& c : copies) {
    out += Right(std::to_string(c.number), 4) + "  " + c.when + "  " + Right(std::to_string(c.size), 8) + "  " +
           CopyName(c.path) + (c.first ? "  （最初のコピー、消されません）" : "") + "\n";
  }
  if (!WriteOut(out)) {
    Complain("結果を出力できませんでした。");
    return kOutputFailed;
  }
  return kDone;
}

bool IsDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Restore(const CommandLine& line) {
  if (line.operands.empty() || line.operands.size() > 2)
    return UsageError("restore にはファイルと、省略できるコピー 1 つを指定してください。");
  const std::string& file = line.operands[0];
  BackupHistory history;
  const std::vector<BackupHistory::Copy> copies = history.List(file);
  std::string source, when;
  if (line.operands.size() == 1 || IsDigits(line.operands[1])) {
    const BackupHistory::Copy* chosen = nullptr;
    if (line.operands.size() == 1) {
      if (!copies.empty()) chosen = &copies.back();
    } else {
      const std::string& wanted = line.operands[1];
      unsigned long long number = 0;
      const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
      for (const BackupHistory::Copy& c : copies) {
        if (error == std::errc() && end == wanted.data() + wanted.size() && c.number == number) chosen = &c;
      }
    }
    if (!chosen) {
      Complain(line.operands.size() == 1
                   ? Named(file) + "のバックアップ履歴にコピーがありません。"
                   : Named(file) + "のバックアップ履歴に番号 " + line.operands[1] +
                         " のコピーはありません（mirut_cli backups で一覧を表示できます）。");
      return kCannotRead;
    }
    source = chosen->path;
    when = chosen->when;
  } else {
    source = line.operands[1];
  }

  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session(image, backup);
  if (const auto busy = LockSave(session, file)) return *busy;
  if (const auto failed = ReadSave(session, image, source, line.allowShort)) return *failed;
  session.WriteOver(file);
  const std::string what = Named(source) + (when.empty() ? "" : "（" + when + "）");
  return WriteSave(session, file, line.withoutBak, what + "を" + Named(file) + "に戻しました。\n");
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  TakeOutputOptions(args);
  std::string problem;
  const std::optional<CommandLine> line = Parse(args, &problem);
  if (!line) return UsageError(problem);
  if (line->help || line->command == "help") {
    return WriteOut(HelpText()) ? kDone : kOutputFailed;
  }
  if (line->command.empty()) return UsageError("コマンドを指定してください（dump, set, backups, restore）。");
  if (const auto option = MisplacedOption(*line))
    return UsageError("オプション " + *option + " は " + line->command + " では使えません。");
  if (line->command == "dump") return Dump(*line);
  if (line->command == "set") return Set(*line);
  if (line->command == "backups") return Backups(*line);
  if (line->command == "restore") return Restore(*line);
  return UsageError("コマンド" + Named(line->command) + "はありません（dump, set, backups, restore）。");
}

int RefuseCommandLine(const std::vector<std::string>& args, const std::string& problem) {
  TakeOutputOptions(args);
  return UsageError(problem);
}

}  // namespace mirut::cli
