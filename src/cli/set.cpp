/*
 * Changes fields of a save from key=value operands. Every operand is parsed before the save is
 * locked or read, so a single run reports all the mistakes, and one bad operand keeps the good
 * ones from being written too. The accepted values then go into the loaded image, and the image is
 * written as a whole.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/fields.h"
#include "cli/output.h"
#include "cli/save_steps.h"
#include "cli/subcommands.h"
#include "components/qevbkup.h"

namespace mirut::cli {

int Set(const CommandLine& line) {
  if (line.operands.size() < 2) return UsageError("set にはファイルと、キー=値 を 1 つ以上指定してください。");
  const std::string& file = line.operands[0];
  // The field pointers are used after the loop, so FindField has to return fields that outlive it.
  std::vector<std::pair<const NamedField*, std::int32_t>> values;
  bool refused = false;
  for (std::size_t i = 1; i < line.operands.size(); ++i) {
    const std::string& a = line.operands[i];
    // Cut at the first '=': a=b=c gives the key a and the value b=c, and a= gives an empty value
    // for ParseValue to judge.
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
  // Stored in the order given, so for a key named twice the later value is stored last.
  for (const auto& [f, value] : values) StoreValue(image, *f, value);
  return WriteSave(session, file, line.withoutBak, "");
}

}  // namespace mirut::cli
