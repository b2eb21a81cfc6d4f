// The tool's texts on Windows: the arguments come in UTF-16 and reach the core whole, however
// far outside the ANSI code page; what goes to a file or a pipe is in the console's code page,
// or with --utf8 in UTF-8 byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cli/cli_fixture.h"
#include "support/image.h"

namespace mirut::test {
namespace {

std::string CrLf(const std::string& text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

std::string InCodePage(const std::string& utf8, UINT codePage) {
  const std::wstring wide = ToUtf16(utf8);
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
  std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

// Files named in UTF-16 by the test itself, so that a fixture never depends on the code under
// test to be made or read.
void PutFile(const std::string& path, const std::string& bytes) {
  const HANDLE h = ::CreateFileW(ToUtf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
  ASSERT_TRUE(ok && written == bytes.size()) << path;
}

// "<missing>" when the file cannot be opened.
std::string FileBytes(const std::string& path) {
  const HANDLE h = ::CreateFileW(ToUtf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  return bytes;
}

const Redirect kRedirects[] = {Redirect::kFiles, Redirect::kPipes, Redirect::kFilesFromAConsole};

std::string Named(Redirect redirect) {
  return redirect == Redirect::kFiles ? "to files" : redirect == Redirect::kPipes ? "to pipes" : "to files from a console";
}

const std::string kHint = "使い方は mirut_cli --help で表示できます。 / See mirut_cli --help.\n";

using RedirectedOutputWin32 = CliTest;

// The same texts to a file and to a pipe, on standard output and on standard error: UTF-8 with
// --utf8 (even when the option comes after the mistake it reports), without it the console's
// code page, or the system's when there is no console.
TEST_F(RedirectedOutputWin32, Utf8WhenAskedForTheConsolesCodePageOtherwise) {
  WriteAll(save, PatternBytes(9642));
  const std::string tiny = dir.File("TINY.DAT");
  WriteAll(tiny, "0123456789");
  struct Case {
    std::vector<std::string> args;
    int code;
    bool onErr;
    std::string text;  // UTF-8, LF
  };
  const Case cases[] = {
      {{"set", save, "item.01=5"}, 0, false, "データを書き換えました。\n"},
      {{"dump", tiny}, 3, true,
       "ファイル「" + tiny + "」は 10 バイトで、セーブデータの項目がすべて入る 9,642 バイトに足りません。\n"
       "使っていません。短いファイルのまま使うには --allow-short を付けてください。\n"},
      {{"dump", save, "--bógus"}, 2, true, "mirut_cli: オプション「--bógus」はありません。\n" + kHint},
  };
  for (const Redirect redirect : kRedirects) {
    for (const bool utf8 : {true, false}) {
      for (const Case& c : cases) {
        std::vector<std::wstring> args;
        for (const std::string& a : c.args) args.push_back(ToUtf16(a));
        if (utf8) args.push_back(L"--utf8");
        SCOPED_TRACE(c.args[0] + " " + Named(redirect) + (utf8 ? " with --utf8" : ""));
        const CliResult r = RunCliUtf16(args, redirect);
        EXPECT_EQ(r.code, c.code);
        const std::string expected = utf8 ? CrLf(c.text) : InCodePage(CrLf(c.text), CodePageOf(redirect));
        EXPECT_EQ(c.onErr ? r.rawErr : r.rawOut, expected);
        EXPECT_EQ(c.onErr ? r.rawOut : r.rawErr, "");
      }
    }
  }
}

// The designed labels of a dump, byte for byte, in either encoding; no BOM, every line in CR LF.
TEST_F(RedirectedOutputWin32, ADumpsLabelsLeaveAsDesigned) {
  WriteAll(save, PatternBytes(9642));
  const std::pair<std::string, std::string> labels[] = {
      {"marie.appear", "マリエ 登場フラグ"},  {"marie.hp", "マリエ 体力（／の左）"},
      {"nanette.hp_max", "ナネット 体力（／の右）"}, {"sophia.trust", "ソフィア 信頼"},
      {"hero.money", "主人公 ＭＯＮＥＹ（Ｇ）"}, {"jewel.lapis_lazuli", "ラピスラズリ"},
      {"item.17", "アイのテッツイ"},           {"item.36", "ベビーフェイス"},
  };
  for (const Redirect redirect : kRedirects) {
    for (const bool utf8 : {true, false}) {
      SCOPED_TRACE(Named(redirect) + (utf8 ? " with --utf8" : ""));
      std::vector<std::wstring> args = {L"dump", ToUtf16(save)};
      if (utf8) args.insert(args.begin(), L"--utf8");
      const CliResult r = RunCliUtf16(args, redirect);
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_TRUE(r.rawOut.starts_with("marie.appear ")) << "not the first line: " << r.rawOut.substr(0, 40);
      std::vector<std::string> lines;
      std::size_t from = 0;
      for (std::size_t nl; (nl = r.rawOut.find('\n', from)) != std::string::npos; from = nl + 1) {
        const std::string line = r.rawOut.substr(from, nl - from);
        EXPECT_TRUE(line.ends_with('\r')) << line;
        lines.push_back(line);
      }
      EXPECT_EQ(from, r.rawOut.size());
      for (const auto& [key, label] : labels) {
        const std::string shown = "  " + (utf8 ? label : InCodePage(label, CodePageOf(redirect))) + "  ";
        int found = 0;
        for (const std::string& line : lines)
          found += line.starts_with(key + " ") && line.find(shown) != std::string::npos;
        EXPECT_EQ(found, 1) << key;
      }
    }
  }
}

using ArgumentsWin32 = CliTest;

// A save named outside code page 932 (and outside 1252) is read, written, backed up beside itself
// and copied into the history, and the messages name it as given.
TEST_F(ArgumentsWin32, ANameOutsideTheCodePageReachesTheCoreWhole) {
  const std::pair<std::string, std::string> rows[] = {
      // folder ("" for the test's own), file name
      {"陈伟", "MIRUT01.DAT"},
      {"", "😀.DAT"},
      {"한글", "Müller.DAT"},
  };
  const std::string bytes = PatternBytes(9642);
  for (const auto& [folderName, name] : rows) {
    SCOPED_TRACE(folderName + "\\" + name);
    const std::string folder = folderName.empty() ? dir.path() : dir.File(folderName);
    if (!folderName.empty()) MakeFolder(folder);
    const std::string path = folder + "\\" + name;
    PutFile(path, bytes);

    CliResult r = Cli({"set", path, "item.01=7", "--utf8"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.rawOut, "データを書き換えました。\r\n");
    EXPECT_EQ(r.rawErr, "");
    std::string after = bytes;
    after[4800] = 7;
    EXPECT_TRUE(FileBytes(path) == after) << "the save was not written in place";
    EXPECT_TRUE(FileBytes(BakOf(path)) == bytes) << "no .BAK of the save as it was beside it";
    const auto copies = History(path);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(FileBytes(copies[0].path) == bytes) << copies[0].path;

    r = Cli({"dump", path, "--utf8"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.rawOut.find("\r\nitem.01 "), std::string::npos);
    EXPECT_NE(r.rawOut.find("  7\r\nitem.02 "), std::string::npos) << "item.01 is not shown as 7";

    r = Cli({"backups", path, "--utf8"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.rawOut.starts_with("「" + path + "」のバックアップ履歴（")) << r.rawOut;

    const std::string missing = folder + "\\無い" + name;
    r = Cli({"dump", missing, "--utf8"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.rawErr, "ﾌｧｲﾙ " + missing + " は開けません\r\n");

    const std::string tiny = folder + "\\短い" + name;
    PutFile(tiny, "0123456789");
    r = Cli({"set", tiny, "item.01=1", "--utf8"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.rawErr.starts_with("ファイル「" + tiny + "」は 10 バイトで、")) << r.rawErr;
    EXPECT_EQ(FileBytes(tiny), "0123456789");
  }
}

// An argument with a surrogate that has no pair cannot be spelt in UTF-8: it is refused, named,
// and nothing is done; a character it lacks is never put in its place quietly.
TEST_F(ArgumentsWin32, AnArgumentThatIsNoTextIsRefused) {
  const std::string bytes = PatternBytes(9642);
  WriteAll(save, bytes);
  const std::wstring folder = ToUtf16(dir.path());
  struct Case {
    std::vector<std::wstring> args;
    std::string message;  // UTF-8: the argument's place, as much of it as reads, the unit
  };
  const Case cases[] = {
      {{L"dump", folder + L"\\\xD83D.DAT", L"--utf8"},
       "2 番目の引数「" + dir.path() + "\\\uFFFD.DAT」には対のないサロゲート（U+D83D）"},
      {{L"--utf8", L"set", ToUtf16(save), L"item.01=\xDE00"}, "4 番目の引数「item.01=\uFFFD」には対のないサロゲート（U+DE00）"},
      {{L"set", ToUtf16(save), L"item.01=1", L"\xDE00\xD83D", L"--utf8"},
       "4 番目の引数「\uFFFD\uFFFD」には対のないサロゲート（U+DE00）"},
      {{L"set", ToUtf16(save), L"item.01=1", L"a\xD83D\xD83D\xDE00", L"--utf8"},
       "4 番目の引数「a\uFFFD😀」には対のないサロゲート（U+D83D）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CliResult r = RunCliUtf16(c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.rawErr, CrLf("mirut_cli: " + c.message + "があり、文字として読めません。\n" + kHint));
    EXPECT_EQ(r.rawOut, "");
  }
  // Without --utf8 the same message, in the console's code page (its ASCII read in any).
  const CliResult plain = RunCliUtf16({L"set", ToUtf16(save), L"item.01=\xD83D"});
  EXPECT_EQ(plain.code, 2);
  EXPECT_TRUE(plain.err.starts_with("mirut_cli: 3 ")) << plain.err;
  EXPECT_NE(plain.err.find("item.01="), std::string::npos) << plain.err;
  EXPECT_NE(plain.err.find("U+D83D"), std::string::npos) << plain.err;
  ExpectUntouched(bytes);
}

}  // namespace
}  // namespace mirut::test
