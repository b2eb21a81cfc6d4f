#pragma once

// The editors' questions and messages about a file, each shown through the application's
// message box; here, where each can be shown on its own.
#include <QString>
#include <cstdint>
#include <string>

#include "components/save_texts.h"

namespace mirut::editors {

// Asked when the save on disk has no .BAK beside it: the write would leave at most the history
// copy to go back to. True for Yes; No is the default, and No writes nothing. historyCopy: that
// copy's path, "" when the history could not take one either (historyError says why).
bool ConfirmWriteWithoutBackUp(const std::string& backUpName, const std::string& historyCopy,
                               const std::string& historyError);

// Asked when a file cannot be a whole save: too short to hold every field, or larger than any
// save. True for Yes; No is the default, and No loads nothing.
bool ConfirmOddSize(const QString& name, std::uint64_t size);

// The file as it stands now, for a question about it: its size and when it was last changed;
// "" when it is no regular file.
QString NowOnDisk(const std::string& file);

// Asked before "ファイル書き込み" when the file on disk is not what was read (or last written):
// for a file gone, Yes (write it anew) or No (the default); otherwise IDYES (read it again),
// IDNO (write over it) or IDCANCEL (nothing, the default). nowOnDisk: NowOnDisk's line.
int AskAboutDiskChange(DiskChange change, const QString& name, const QString& nowOnDisk);

// Said when a drop brings more than one file, or a folder: nothing is loaded.
void TellDroppedSeveral(qsizetype count);
void TellDroppedFolder(const QString& name);

}  // namespace mirut::editors
