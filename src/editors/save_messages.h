#pragma once

// The editors' questions and messages about a file, each shown through the application's
// message box; here, where each can be shown on its own.
#include <QString>
#include <cstdint>
#include <string>

#include "components/save_texts.h"

namespace mirut::editors {

// Asked when the save on disk has no .BAK beside it: the write would leave at most the history
// copy to go back to. Cancel, the default, writes nothing. historyCopy: that copy's path, "" when
// the history could not take one either (historyError says why).
enum class NoBackUpAnswer { Write, Cancel };
NoBackUpAnswer ConfirmWriteWithoutBackUp(const std::string& backUpName, const std::string& historyCopy,
                                         const std::string& historyError);

// Asked when a file cannot be a whole save: too short to hold every field, or larger than any
// save. Cancel, the default, loads nothing.
enum class OddSizeAnswer { Load, Cancel };
OddSizeAnswer ConfirmOddSize(const QString& name, std::uint64_t size);

// The file as it stands now, for a question about it: its size and when it was last changed;
// "" when it is no regular file.
QString NowOnDisk(const std::string& file);

// Asked before "ファイル書き込み" when the file on disk is not what was read (or last written):
// read it again, write over it, or nothing (Cancel, the default). For a file gone there is nothing
// to read: Overwrite writes it anew. nowOnDisk: NowOnDisk's line.
enum class DiskChangeAnswer { Reload, Overwrite, Cancel };
DiskChangeAnswer AskAboutDiskChange(DiskChange change, const QString& name, const QString& nowOnDisk);

// Said when a drop brings more than one file, or a folder: nothing is loaded.
void TellDroppedSeveral(qsizetype count);
void TellDroppedFolder(const QString& name);

}  // namespace mirut::editors
