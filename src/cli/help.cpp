/*
 * Holds the tool's help and a one-line hint as constants and hands them out as views. Run writes
 * the help for --help and for the command help, and exits with kDone, or with kOutputFailed when
 * the text could not be written. The static_assert ties the 9,642 bytes to the layout; the other
 * facts in the text are tied to nothing at compile time. A change to a command, an option, a key
 * or an ExitCode value therefore has to be carried into the text by hand.
 */
#include "cli/help.h"

#include "savefile/layout.h"

namespace mirut::cli {

namespace {

constexpr std::string_view kHelp = R"(mirut_cli — ミルタリアのセーブデータ（MIRUT*.DAT）をコマンドラインで読み書きします。
エディタと同じ規則で値を確かめ、書き込む前に .BAK とバックアップ履歴にコピーを残します。

使い方:
  mirut_cli dump ファイル [--json] [--allow-short]
      すべての項目を「キー  ラベル  値」の形で表示します。値はエディタの表示と同じです
      （4 バイトの項目は符号付き、登場フラグは「未登場」「登   場」、どちらでもなければ数値）。
      --json: {key, label, offset, width, max, value} の配列を出力します。ASCII 以外の文字は
      \uXXXX で表します。value は数値、登場フラグが「未登場」「登   場」のときはその文字列です。
  mirut_cli set ファイル キー=値 [キー=値 ...] [--allow-short] [--without-bak]
      項目の値を書き換えます。値はエディタと同じく整数として読み（前後の空白は無視、符号は
      + か -、16 進数は先頭に $ か 0x。シェルでは '...' で囲んでください）、0 から項目の最大値
      までを受け付けます。登場フラグ（*.appear）は 0、1、「未登場」か「登   場」です。
      整数でない値、範囲外の値、ないキーが 1 つでもあれば、何も書き込みません。
      書き込む前に、ファイルを同じフォルダの .BAK（MIRUT01.DAT なら MIRUT01.BAK）と
      バックアップ履歴にコピーします。
  mirut_cli backups ファイル
      バックアップ履歴にあるこのファイルのコピーを、番号・日時・大きさとともに表示します。
      「最初のコピー」（ゲームの元のセーブデータ）は消されません。
  mirut_cli restore ファイル [コピー] [--allow-short] [--without-bak]
      履歴のコピーをファイルに戻します。コピーは backups の番号か、ファイルのパスで指定します
      （省略すると最も新しいコピー。数字だけの名前のファイルは ./ を付けて指定）。
      戻す前のデータも .BAK と履歴に残るので、続けてもう一度 restore すると戻す前の状態に
      なります。
  mirut_cli --help
      この説明を表示します。

オプション:
  --allow-short  9,642 バイトより短いファイルも使います。短いファイルはすべての項目を持たない
                 ため、既定では使いません。dump では足りない部分を 0 と表示し、書き込むと
                 ファイルは書いた項目まで 0 で埋めて伸ばされます。
  --without-bak  .BAK を作れないとき（書き込めないフォルダなど）も書き込みます。既定では
                 書き込みません。書き込む前のデータはバックアップ履歴に残ります。
  --utf8         ファイルやパイプに出力するとき、コンソールのコード ページではなく UTF-8 で
                 書き出します（行末は CR LF、BOM なし）。コード ページにない文字は「?」に
                 なるので、日本語以外の Windows で結果を読むスクリプトに使います。どの
                 コマンドにも付けられ、コンソールへの表示は変わりません。Windows 以外では
                 出力はいつも UTF-8 なので、付けても同じです。

キー（dump ですべて表示できます）:
  marie. nanette. sophia. hero. のあとに
      appear（登場フラグ） hp（体力、／の左） hp_max（体力、／の右） trust（信頼）
      agility（機敏） potency（効力） exp（経験値） wisdom（知恵） holiness（神聖）
      victory（勝利）
  hero.month（日付の月） hero.day（日付の日） hero.actions（行動回数、／の左）
  hero.actions_max（行動回数、／の右） hero.money（ＭＯＮＥＹ）
  jewel. のあとに amethyst aquamarine obsidian jade emerald sapphire garnet agate amber onyx
      lapis_lazuli opal crystal topaz ruby diamond（宝石 16 種、アイテム数変更の順）
  item.01 ... item.36（アイテム 36 種、アイテム数変更の順）

終了コード:
  0  成功
  1  値またはキーが正しくない（何も書き込んでいません）
  2  コマンドラインの誤り
  3  ファイルまたはコピーを読み込めない、短すぎる、16 MiB より大きい、指定のコピーがない
  4  書き込めなかった、または書き込みを中止した（ファイルは元のまま。元のデータが別のファイルに
     残ったときは、そのファイルを表示します）。ほかの mirut_cli かエディタが同じファイルに
     書き込んでいて、30 秒待っても終わらなかったときも 4 です
  5  結果を出力できなかった
  6  読み込んだ後に、ファイルがほかのプログラム（ゲームなど）に書き換えられた（書き込んでいません。
     そのファイルはバックアップ履歴にもコピーしてあります。もう一度実行すると、今のファイルに
     書き込みます）

同じファイルに同時に書き込むのは 1 つだけです。ほかの mirut_cli やエディタが書き込んでいる間は、
終わるまで（30 秒まで）待ってから、ファイルを読み直して書き込みます。
バックアップ履歴にコピーを残せなかったときは、書き込みは続け、標準エラーに「警告:」で始まる
行を出します（終了コードは変わりません）。

バックアップ履歴: $XDG_DATA_HOME/mirut_e/backups（既定は ~/.local/share/mirut_e/backups）、
Windows では %LOCALAPPDATA%\mirut_e\backups。

----

mirut_cli — reads and writes the save files of ミルタリア (MIRUT*.DAT) from the command line.
Values are checked by the same rules as in the editors, and before every write the file is
copied to its .BAK and to the backup history.

Usage:
  mirut_cli dump FILE [--json] [--allow-short]
      Shows every field as "key  label  value", the value as the editors show it (4-byte
      fields signed; the appearance flag as 未登場 or 登   場, or as a number when it is neither).
      --json: an array of {key, label, offset, width, max, value}, with every character beyond
      ASCII written as \uXXXX; value is a number, or the flag's text when it is one of the two.
  mirut_cli set FILE KEY=VALUE [KEY=VALUE ...] [--allow-short] [--without-bak]
      Changes fields. A value is read as in the editors: an integer (blanks around it ignored,
      a sign + or -, hexadecimal after $ or 0x; quote it as '...' in a shell) from 0 to the
      field's maximum; the appearance flag (*.appear) takes 0, 1, 未登場 or 登   場. If any
      value is not an integer or out of range, or any key is unknown, nothing is written.
      Before the write the file is copied to the .BAK beside it (MIRUT01.DAT: MIRUT01.BAK)
      and to the backup history.
  mirut_cli backups FILE
      Lists the file's copies in the backup history with their numbers, times and sizes. The
      first copy (the game's original save) is never removed.
  mirut_cli restore FILE [COPY] [--allow-short] [--without-bak]
      Puts a copy back: COPY is a number that backups shows or the path of a file (./ before a
      name of digits alone); without it, the newest copy. What it replaces goes to the .BAK and
      the history too, so a second restore right after it brings back what was there before.
  mirut_cli --help
      Shows this text.

Options:
  --allow-short  Uses a file shorter than 9,642 bytes, which cannot hold every field and is
                 refused otherwise. dump shows the missing bytes as 0; a write lengthens the
                 file up to the fields it writes, with zero bytes in between.
  --without-bak  Writes even when no .BAK can be made (a folder that may not be written, say),
                 which is refused otherwise. The bytes replaced are still kept in the history.
  --utf8         Output to a file or a pipe is written in UTF-8 (lines ending in CR LF, no
                 BOM) instead of the console's code page, in which characters it lacks come out
                 as "?": for scripts that read the results on a Windows that is not Japanese.
                 Taken by every command; a console shows the same as without it. Elsewhere
                 than on Windows the output is always UTF-8 and the option changes nothing.

Keys (dump lists them all):
  marie. nanette. sophia. hero. followed by
      appear (登場フラグ) hp (体力, left of ／) hp_max (体力, right of ／) trust (信頼)
      agility (機敏) potency (効力) exp (経験値) wisdom (知恵) holiness (神聖) victory (勝利)
  hero.month hero.day hero.actions (行動回数, left of ／) hero.actions_max (right of ／)
  hero.money (ＭＯＮＥＹ)
  jewel. followed by amethyst aquamarine obsidian jade emerald sapphire garnet agate amber
      onyx lapis_lazuli opal crystal topaz ruby diamond (the 16 jewels, in the item editor's order)
  item.01 ... item.36 (the 36 items, in the item editor's order)

Exit status:
  0  done
  1  a value or a key was wrong (nothing was written)
  2  the command line is wrong
  3  the file or the copy could not be read, is too short or over 16 MiB (no save is that
     large; such a file is not read), or there is no such copy
  4  the write failed or was refused (the file is as it was; where its old bytes were left in
     another file, that file is named), or another mirut_cli or editor was writing the same
     file and did not finish within 30 seconds
  5  the result could not be written out
  6  the file was changed by another program (the game, say) after it was read: nothing was
     written, and that file was copied to the backup history too; a second run writes over it

One writer at a time per file: while another mirut_cli or an editor writes it, a run waits (up to
30 seconds), then reads the file again and writes. When the backup history cannot take a copy,
the write goes on and a line beginning with "警告:" goes to standard error (the exit status is
unchanged).

Backup history: $XDG_DATA_HOME/mirut_e/backups (by default ~/.local/share/mirut_e/backups),
on Windows %LOCALAPPDATA%\mirut_e\backups.
)";

// The short counterpart of kHelp, with both languages on one line so that it serves either reader.
// It ends in its own newline, so a caller that prints it adds none. It names the program as
// mirut_cli, the same name the usage lines of kHelp use, and the two have to change together.
constexpr std::string_view kHint =
    "使い方は mirut_cli --help で表示できます。 / See mirut_cli --help.\n";

}  // namespace

// --allow-short's lines name the size in words.
static_assert(layout::kMinimumFileSize == 9642);

// Nothing is copied: the view covers a literal that lives as long as the program, so a caller may
// keep it. Its length was taken up to the first zero character, so the text cannot contain one.
// The literal is a plain one and holds the bytes of the compiler's execution character set; that
// has to be UTF-8, because WriteOut takes UTF-8 and converts it for the terminal itself.
std::string_view HelpText() { return kHelp; }

// Like HelpText, returns a view of a constant that stays valid for the whole run, in UTF-8 and not
// yet in the terminal's encoding.
std::string_view UsageHint() { return kHint; }

}  // namespace mirut::cli
