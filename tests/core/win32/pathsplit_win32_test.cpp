// The path split on Windows: a UTF-8 path read in UTF-16 units as the W functions count them,
// whatever the ANSI code page is, so that folders named in Japanese stay whole and the longest
// path the system takes has its backup named beside it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "components/pathsplit.h"
#include "components/qevbkup.h"
#include "support/cp932_split.h"
#include "support/temp_dir.h"

using mirut::PathParts;
using mirut::SplitPath;
using mirut::TQevBackUpFile;
using namespace mirut::test;

namespace {

// "ソ" has '\' as the trail byte of its code page 932 form.
const std::string kSoft = "ソフト";

std::wstring Wide(const std::string& utf8) {
  const std::optional<std::u16string> units = ToUtf16(utf8, Encoding::kUtf8);
  EXPECT_TRUE(units) << utf8;
  return units ? std::wstring(units->begin(), units->end()) : std::wstring();
}

// Folders and files made through the W functions, removed in the reverse order.
class MadeByW {
 public:
  MadeByW() = default;
  MadeByW(const MadeByW&) = delete;
  MadeByW& operator=(const MadeByW&) = delete;
  ~MadeByW() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (it->second) {
        ::RemoveDirectoryW(it->first.c_str());
      } else {
        ::DeleteFileW(it->first.c_str());
      }
    }
  }
  bool Folder(const std::wstring& path) { return Note(::CreateDirectoryW(path.c_str(), nullptr), path, true); }
  bool File(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    made_.emplace_back(path, false);
    return ::CloseHandle(h) != FALSE;
  }
  bool Copy(const std::wstring& from, const std::wstring& to) {
    return Note(::CopyFileW(from.c_str(), to.c_str(), FALSE), to, false);
  }

 private:
  bool Note(BOOL ok, const std::wstring& path, bool folder) {
    if (ok) made_.emplace_back(path, folder);
    return ok != FALSE;
  }
  std::vector<std::pair<std::wstring, bool>> made_;
};

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

}  // namespace

TEST(PathSplitWin32, SoftFoldersKeepTheDirectoryWhole) {
  const std::string path = "C:\\" + kSoft + "\\MIRUT01.DAT";
  const PathParts parts = SplitPath(path);
  EXPECT_EQ(parts.drive, "C:");
  EXPECT_EQ(parts.directory, "\\" + kSoft + "\\");
  EXPECT_EQ(parts.name, "MIRUT01");
  EXPECT_EQ(parts.extension, ".DAT");
  TQevBackUpFile bk;
  EXPECT_EQ(bk.MakeBackUpName(path), "C:\\" + kSoft + "\\MIRUT01.BAK");
  // 表.DAT: the name is the whole character.
  EXPECT_EQ(bk.MakeBackUpName("C:\\GAME\\表.DAT"), "C:\\GAME\\表.BAK");
  // A path the system takes, of 178 units, has 370 bytes in UTF-8: cut at 260 bytes, its
  // backup would be named in a folder above.
  std::string deep = "C:";
  for (int i = 0; i < 32; ++i) deep += (i % 8 == 0 ? "\\" + std::string(16, 'D') : "") + kSoft;
  ASSERT_EQ(mirut::Utf16Length(deep + "\\MIRUT01.DAT"), 178u);
  EXPECT_EQ(bk.MakeBackUpName(deep + "\\MIRUT01.DAT"), deep + "\\MIRUT01.BAK");
  // A '*' as the path's 261st unit is not seen, one as its 260th is.
  std::string so257;
  for (int i = 0; i < 257; ++i) so257 += "ソ";
  EXPECT_FALSE(SplitPath("C:\\" + so257 + "*").wildcard);
  EXPECT_TRUE(SplitPath("C:\\" + so257.substr(0, 3 * 256) + "*").wildcard);
}

// MAX_PATH - 1 units, the longest path the system takes, with a character beyond U+FFFF in it:
// the split keeps it whole, and the system takes the backup's name beside the save.
TEST(PathSplitWin32, TheLongestPathTheSystemTakesHasItsBackupBesideIt) {
  TempDir tmp;
  MadeByW made;
  const std::wstring base = Wide(tmp.path());
  ASSERT_FALSE(base.empty());
  std::string folder = tmp.path() + "\\" + kSoft + "😀";
  ASSERT_TRUE(made.Folder(Wide(folder)));
  const std::string file = "\\MIRUT01.DAT";
  // Folders of up to 60 "ソ" until the save's path has MAX_PATH - 1 units; none of one unit only,
  // which would be a '\' alone.
  std::size_t room = MAX_PATH - 1 - mirut::Utf16Length(folder + file);
  ASSERT_GT(room, 60u);
  while (room > 0) {
    std::size_t chars = std::min<std::size_t>(room - 1, 60);
    if (room - (chars + 1) == 1) --chars;
    folder += "\\";
    for (std::size_t i = 0; i < chars; ++i) folder += "ソ";
    room -= chars + 1;
    ASSERT_TRUE(made.Folder(Wide(folder))) << ::GetLastError();
  }
  const std::string save = folder + file;
  ASSERT_EQ(mirut::Utf16Length(save), MAX_PATH - 1u);
  ASSERT_GT(save.size(), std::size_t{MAX_PATH});  // in bytes the path would be cut
  ASSERT_TRUE(made.File(Wide(save))) << ::GetLastError();

  TQevBackUpFile bk;
  const std::string backup = bk.MakeBackUpName(save);
  EXPECT_EQ(backup, folder + "\\MIRUT01.BAK");
  ASSERT_TRUE(made.Copy(Wide(save), Wide(backup))) << ::GetLastError();
  std::vector<std::wstring> names = NamesIn(Wide(folder));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"MIRUT01.BAK", L"MIRUT01.DAT"}));
}
