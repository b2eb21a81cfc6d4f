// The names a player's files may have, in whatever system locale: each name of the table stands
// in turn in the save's folder, in the save's own name and in the program's folder (one of them
// also above the backup history), and each time a save is loaded, written with its .BAK and its
// history copy, put back, then set, dumped and restored by the command-line tool. The files must
// come out byte-exact under their own names, the messages Japanese and in UTF-8 with the name in
// them as it was given, and nothing else may be left beside them. tools/test-win32.sh plays the
// table under Wine in code page 932 and again in code page 1252.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "components/backup_history.h"
#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "names/names_files.h"
#include "platform/file_access.h"
#include "platform/folders.h"
#include "support/image.h"
#include "support/param_name.h"

namespace mirut::names {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
const std::string kEol = "\r\n";
const std::string kProgramName = "mirut_cli.exe";
#else
constexpr bool kWindows = false;
const std::string kEol = "\n";
const std::string kProgramName = "mirut_cli";
#endif

// The run says which ANSI code page it meant to give (MIRUT_EXPECT_CODE_PAGE): a locale that
// did not take would play every row in the wrong one and prove nothing.
TEST(NamesLocale, TheCodePageIsTheOneTheRunAskedFor) {
  const std::optional<std::string> expected = Env("MIRUT_EXPECT_CODE_PAGE");
  if (!expected) GTEST_SKIP() << "MIRUT_EXPECT_CODE_PAGE is not set";
  EXPECT_EQ(std::to_string(CodePage()), *expected);
}

struct Name {
  const char* what;   // for the test's name
  std::string text;   // as the player typed it, UTF-8
  std::string upper;  // as Windows upper-cases it in a canonical path
};

const Name kNames[] = {
    {"Japanese", "ミルタリア", "ミルタリア"},
    {"second byte 5C in code page 932", "表", "表"},
    {"Chinese outside code page 932", "陈伟", "陈伟"},
    {"Korean", "한글", "한글"},
    {"Latin with diacritics", "Müller", "MÜLLER"},
    {"Latin with an accent", "é", "É"},
    {"emoji outside the BMP", "😀", "😀"},
};

enum class Place {
  kSaveFolder,     // <name>/MIRUT01.DAT
  kSaveName,       // plain/<name>.DAT
  kProgramFolder,  // the tool run as <name>/mirut_cli, the editor's help file beside <name>/mirut_e.exe
  kHistoryRoot,    // the user's data folder, and with it the history, is <name>/
};

struct Row {
  Name name;
  Place place;
};

std::string PlaceWords(Place p) {
  switch (p) {
    case Place::kSaveFolder: return "in the save's folder";
    case Place::kSaveName: return "as the save's name";
    case Place::kProgramFolder: return "in the program's folder";
    case Place::kHistoryRoot: return "above the history";
  }
  return "";
}

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name.text << " " << PlaceWords(r.place); }

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const Name& n : kNames) {
    for (const Place p : {Place::kSaveFolder, Place::kSaveName, Place::kProgramFolder}) rows.push_back({n, p});
  }
  // One name outside every ANSI code page of the runs is enough above the history: below it the
  // names are the save's, which the rows above vary.
  rows.push_back({kNames[2], Place::kHistoryRoot});
  return rows;
}

// Where one row puts everything. The scratch folder's own path is ASCII.
struct Layout {
  Scratch scratch;
  std::string folder;     // the save's folder
  std::string save;
  std::string stem;       // the save's name without extension, as the history names its copies
  std::string tail;       // how the canonical path of the save ends
  std::string bak;
  std::string dataHome;   // the user's data folder the history lies in
  std::string historyRoot;
  std::string named;      // the row's own folder, named after it
  std::string cli;        // the command-line tool that is run
  std::string outputs;    // the tool's standard output and error go there, out of the way

  explicit Layout(const Row& r) {
    const std::string base = scratch.path() + Sep();
    const std::string plain = base + "plain";
    const std::string upper = kWindows ? r.name.upper : r.name.text;
    named = base + r.name.text;
    if (r.place != Place::kSaveName) {
      EXPECT_TRUE(MakeFolder(named)) << "cannot make the row's folder";
    }
    folder = r.place == Place::kSaveFolder ? named : plain;
    if (folder == plain) {
      EXPECT_TRUE(MakeFolder(plain));
    }
    const std::string name = r.place == Place::kSaveName ? r.name.text : "MIRUT01";
    save = folder + Sep() + name + ".DAT";
    bak = folder + Sep() + name + ".BAK";
    stem = r.place == Place::kSaveName ? upper : "MIRUT01";
    const std::string folderTail = r.place == Place::kSaveFolder ? upper : kWindows ? "PLAIN" : "plain";
    tail = Sep() + folderTail + Sep() + stem + ".DAT";
    dataHome = r.place == Place::kHistoryRoot ? named : base + "data";
    if (r.place != Place::kHistoryRoot) {
      EXPECT_TRUE(MakeFolder(dataHome));
    }
    historyRoot = dataHome + Sep() + "mirut_e" + Sep() + "backups";
    cli = r.place == Place::kProgramFolder ? named + Sep() + kProgramName : BuiltCli();
    if (r.place == Place::kProgramFolder) {
      EXPECT_TRUE(CopyBytes(BuiltCli(), cli)) << "cannot copy the tool to " << cli;
    }
    outputs = base + "outputs";
    EXPECT_TRUE(MakeFolder(outputs));
  }

  std::string NameOf(const std::string& path) const { return path.substr(path.rfind(Sep()) + 1); }
};

// The core's message for a file that cannot be opened, the name in it as it was given.
std::string CannotOpen(const std::string& path) { return "ﾌｧｲﾙ " + path + " は開けません"; }

std::string Lines(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? kEol : std::string(1, c);
  return out;
}

std::string Bytes(const std::string& path) { return ReadBytes(path).value_or("<cannot be read>"); }

// What the history holds for the save: its one folder there, named after the save, holding the
// note of the save's path and nothing but the copies listed.
void ExpectHistory(const Layout& l, BackupHistory& history, const std::vector<std::string>& contents) {
  const std::vector<BackupHistory::Copy> copies = history.List(l.save);
  ASSERT_EQ(copies.size(), contents.size()) << history.ErrMsg;
  const std::set<std::string> folders = NamesIn(l.historyRoot);
  ASSERT_EQ(folders.size(), 1u) << "one folder per save, and no other entry in the history";
  const std::string folderName = *folders.begin();
  const std::string saveName = l.stem + ".DAT";
  EXPECT_EQ(folderName.substr(0, saveName.size() + 1), saveName + "-") << folderName;
  const std::string folder = l.historyRoot + Sep() + folderName;
  EXPECT_EQ(history.FolderFor(l.save), folder);

  std::set<std::string> expected{"path.txt"};
  for (std::size_t i = 0; i < copies.size(); ++i) {
    EXPECT_EQ(copies[i].first, i == 0);
    EXPECT_EQ(copies[i].path.substr(0, folder.size() + 1), folder + Sep()) << copies[i].path;
    const std::string name = l.NameOf(copies[i].path);
    EXPECT_EQ(name.substr(0, l.stem.size() + 1), l.stem + "_") << name;
    EXPECT_TRUE(Bytes(copies[i].path) == contents[i]) << "copy " << i + 1 << " is not what the save held";
    expected.insert(name);
  }
  EXPECT_EQ(NamesIn(folder), expected);

  // The note names the save in full, as the system names it, in UTF-8.
  std::string note = Bytes(folder + Sep() + "path.txt");
  while (!note.empty() && (note.back() == '\n' || note.back() == '\r')) note.pop_back();
  const std::optional<std::string> canonical = platform::CanonicalPath(l.save);
  ASSERT_TRUE(canonical.has_value());
  EXPECT_EQ(note, *canonical);
  EXPECT_TRUE(note.ends_with(l.tail)) << note;
}

class Names : public ::testing::TestWithParam<Row> {};

TEST_P(Names, ASaveIsWrittenBackedUpAndPutBackUnderItsOwnName) {
  const Row& r = GetParam();
  Layout l(r);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the row's folders could not be made";
  DataHome home(l.dataHome);

  const std::string original = test::PatternBytes(9642);
  ASSERT_TRUE(WriteBytes(l.save, original));
  const std::set<std::string> saveAndBak{l.NameOf(l.save), l.NameOf(l.bak)};

  // The history comes where the environment says, for this process and the tool alike.
  BackupHistory history(l.historyRoot);
  EXPECT_EQ(BackupHistory().Root(), l.historyRoot);

  // Loaded and written as the editors do: the .BAK beside the save, the history's copy.
  TQevFileDump image;
  image.FileName = l.save;
  ASSERT_TRUE(image.ReadFile()) << image.ErrMsg;
  ASSERT_EQ(image.GetSize(), original.size());
  EXPECT_TRUE(test::ImageBytes(image) == original);
  image.SetDataAsUChar(static_cast<std::uint8_t>(~original[100]), 100);
  std::string edited = original;
  edited[100] = static_cast<char>(~original[100]);
  TQevBackUpFile backup;
  SaveSession session(image, backup, history.Root());
  EXPECT_TRUE(session.CheckBeforeWrite(l.save).backedUp) << backup.ErrMsg;
  EXPECT_EQ(backup.BackUpFileName, l.bak);
  ASSERT_EQ(session.Write({}).kind, SaveSession::Outcome::kWritten) << image.ErrMsg;
  EXPECT_TRUE(Bytes(l.save) == edited) << "the save is not what was written";
  EXPECT_TRUE(Bytes(l.bak) == original) << "the .BAK is not the save as it was";
  EXPECT_EQ(NamesIn(l.folder), saveAndBak);
  ExpectHistory(l, history, {original});

  // The .BAK put back.
  TQevBackUpFile restore;
  restore.OrgFileName = l.save;
  restore.BackUpFileName = l.bak;
  ASSERT_TRUE(restore.DoRestore()) << restore.ErrMsg;
  EXPECT_TRUE(Bytes(l.save) == original);
  EXPECT_EQ(NamesIn(l.folder), saveAndBak);

  // A file that is not there is named in the message as it was given.
  const std::string missing = l.folder + Sep() + "NO" + l.NameOf(l.save);
  TQevFileDump absent;
  absent.FileName = missing;
  EXPECT_FALSE(absent.ReadFile());
  EXPECT_EQ(absent.ErrMsg, CannotOpen(missing));

  // The command-line tool, its output in UTF-8 as asked for.
  const auto cli = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all{"--utf8"};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(l.cli, all, l.outputs);
  };
  const int value = original[4800] == 7 ? 8 : 7;
  std::string set = original;
  set[4800] = static_cast<char>(value);
  RunResult run = cli({"set", l.save, "item.01=" + std::to_string(value)});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Lines("データを書き換えました。\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Bytes(l.save) == set);
  EXPECT_TRUE(Bytes(l.bak) == original);

  run = cli({"dump", l.save});
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string itemLine = run.out.substr(0, run.out.find(kEol, run.out.find("item.01 ")) + kEol.size());
  EXPECT_NE(run.out.find("item.01 "), std::string::npos) << run.out;
  EXPECT_NE(itemLine.find(" ヘンなカタマリ "), std::string::npos) << itemLine;
  EXPECT_TRUE(itemLine.ends_with(" " + std::to_string(value) + kEol)) << itemLine;

  run = cli({"dump", missing});
  EXPECT_EQ(run.code, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, Lines(CannotOpen(missing) + "\n"));

  // The tool's restore: the newest copy back over the save, which goes to its .BAK and to the
  // history first. The set replaced the first copy's bytes: the file it replaced is kept beside
  // the first copy all the same (a game may have been writing into it still).
  const std::vector<BackupHistory::Copy> before = history.List(l.save);
  ASSERT_EQ(before.size(), 2u);
  run = cli({"restore", l.save});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Lines("「" + before.back().path + "」（" + before.back().when + "）を「" + l.save +
                           "」に戻しました。\nデータを書き換えました。\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(Bytes(l.save) == original);
  EXPECT_TRUE(Bytes(l.bak) == set);
  EXPECT_EQ(NamesIn(l.folder), saveAndBak);
  ExpectHistory(l, history, {original, original, set});

  if (r.place == Place::kProgramFolder) {
    // The editor's help file: its program's path with ".HLP" for the extension, found there.
    const std::string help = l.named + Sep() + "mirut_e.HLP";
    ASSERT_TRUE(WriteBytes(help, "help"));
    EXPECT_EQ(SplitPath(l.named + Sep() + "mirut_e.exe").WithoutExtension() + ".HLP", help);
    EXPECT_TRUE(platform::IsRegularFile(help));
    EXPECT_EQ(NamesIn(l.named), (std::set<std::string>{kProgramName, "mirut_e.HLP"}));
  }
  EXPECT_EQ(NamesIn(l.dataHome), std::set<std::string>{"mirut_e"});
}

INSTANTIATE_TEST_SUITE_P(Table, Names, ::testing::ValuesIn(Rows()), [](const auto& info) {
  return test::TestName(std::string(info.param.name.what) + " " + PlaceWords(info.param.place));
});

}  // namespace
}  // namespace mirut::names
