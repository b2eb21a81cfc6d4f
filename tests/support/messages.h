#pragma once

// The texts the save image and the backup copier report, UTF-8 as the core builds them; a name in
// them stands as it was given.
#include <string>

namespace mirut::test {

inline std::string CannotOpen(const std::string& name) { return "ﾌｧｲﾙ " + name + " は開けません"; }
inline std::string CannotCreate(const std::string& name) { return "ﾌｧｲﾙ " + name + " を作成できません"; }
inline const std::string kReadError = "ｽﾄﾘｰﾑからの読み込みｴﾗｰ";
inline const std::string kWriteError = "ｽﾄﾘｰﾑへの書き込みｴﾗｰ";
inline const std::string kNoMemory = "ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました";
inline const std::string kBackUpFailed = "バックアップ処理でエラーが発生しました。";
inline const std::string kDeleteFailed = "削除処理でエラーが発生しました。";

}  // namespace mirut::test
