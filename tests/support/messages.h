#pragma once

// The texts the save image and the backup copier report, in the system's encoding as the core
// builds them; a name in them stands as it was given.
#include <string>

#include "platform/native_text.h"

namespace mirut::test {

inline std::string CannotOpen(const std::string& name) {
  return platform::NativeText("ﾌｧｲﾙ ") + name + platform::NativeText(" は開けません");
}
inline std::string CannotCreate(const std::string& name) {
  return platform::NativeText("ﾌｧｲﾙ ") + name + platform::NativeText(" を作成できません");
}
inline const std::string kReadError = platform::NativeText("ｽﾄﾘｰﾑからの読み込みｴﾗｰ");
inline const std::string kWriteError = platform::NativeText("ｽﾄﾘｰﾑへの書き込みｴﾗｰ");
inline const std::string kNoMemory = platform::NativeText("ﾒﾓﾘｽﾄﾘｰﾑの拡大中にﾒﾓﾘが足りなくなりました");
inline const std::string kBackUpFailed = platform::NativeText("バックアップ処理でエラーが発生しました。");
inline const std::string kDeleteFailed = platform::NativeText("削除処理でエラーが発生しました。");

}  // namespace mirut::test
