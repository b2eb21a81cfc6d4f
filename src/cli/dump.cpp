/*
 * Reads one save through a SaveSession and writes out its fields, as text or JSON; a failed read
 * returns its own exit status before anything is shown.
 */
#include <string>
#include <vector>

#include "cli/fields.h"
#include "cli/output.h"
#include "cli/save_steps.h"
#include "cli/subcommands.h"
#include "cli/writers.h"
#include "components/qevbkup.h"

namespace mirut::cli {

int Dump(const CommandLine& line) {
  if (line.operands.size() != 1) return UsageError("dump にはファイルを 1 つ指定してください。");
  TQevFileDump image;
  TQevBackUpFile backup;
  SaveSession session(image, backup);
  if (const auto failed = ReadSave(session, image, line.operands[0], line.allowShort)) return *failed;

  const std::vector<NamedField>& fields = AllFields();
  std::vector<std::string> values;
  values.reserve(fields.size());
  // Keeps values[i] paired with fields[i], which both writers receive as parallel lists.
  for (const NamedField& f : fields) values.push_back(ShownValue(image, f));
  return WriteResult(line.json ? FieldsAsJson(fields, values) : FieldsAsText(fields, values));
}

}  // namespace mirut::cli
