// The user's folders on Windows: where the program keeps its data, folders made and listed with
// names in and outside code page 932, and the one path that names a file whatever name it was
// given by.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"
#include "support/win32_text.h"

using mirut::test::FromUtf16;
using mirut::test::TempDir;
using mirut::test::ToUtf16;
using mirut::test::WriteAll;
namespace platform = mirut::platform;

namespace {

// The names as UTF-8 bytes, so that a conversion that does nothing or mangles shows: "ソ" (in
// code page 932 its trail byte is '\'), "陈伟" (Chinese outside code page 932), "😀" (outside
// the BMP), "한글" (Korean).
const std::string kSo = "\xE3\x82\xBD";
const std::string kChen = "\xE9\x99\x88\xE4\xBC\x9F";
const std::string kGrin = "\xF0\x9F\x98\x80";
const std::string kHangul = "\xED\x95\x9C\xEA\xB8\x80";

// Sets LOCALAPPDATA for the object's lifetime, in UTF-16 as the program reads it; the old value
// comes back afterwards.
class LocalAppData {
 public:
  explicit LocalAppData(const std::string& value) {
    if (const wchar_t* old = _wgetenv(L"LOCALAPPDATA")) old_ = old;
    _wputenv_s(L"LOCALAPPDATA", ToUtf16(value).c_str());  // an empty value removes it
  }
  ~LocalAppData() { _wputenv_s(L"LOCALAPPDATA", old_ ? old_->c_str() : L""); }
  LocalAppData(const LocalAppData&) = delete;
  LocalAppData& operator=(const LocalAppData&) = delete;

 private:
  std::optional<std::wstring> old_;
};

std::string ShellFolder() {
  wchar_t folder[MAX_PATH] = {};
  EXPECT_EQ(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder),
            S_OK);
  return FromUtf16(folder);
}

}  // namespace

// The variable names the folder where it is absolute; otherwise the system's own answer holds,
// since a relative one would name another folder in every working directory.
TEST(UserFoldersWin32, DataFolderIsBelowTheLocalApplicationDataFolder) {
  const struct {
    const char* what;
    std::string value;
    std::string expected;
  } cases[] = {
      {"an absolute folder", "C:\\Data\\" + kSo, "C:\\Data\\" + kSo + "\\mirut_e"},
      {"a folder named outside code page 932", "C:\\" + kChen + "\\" + kGrin,
       "C:\\" + kChen + "\\" + kGrin + "\\mirut_e"},
      {"one ending in its separator", "C:\\Data\\", "C:\\Data\\mirut_e"},
      {"a network share", "\\\\server\\share\\local", "\\\\server\\share\\local\\mirut_e"},
      {"a relative folder", "Data\\Local", ShellFolder() + "\\mirut_e"},
      {"none at all", "", ShellFolder() + "\\mirut_e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LocalAppData env(c.value);
    EXPECT_EQ(platform::UserDataDir(), c.expected);
  }
  EXPECT_EQ(platform::PathSeparator(), '\\');
}

TEST(UserFoldersWin32, FoldersAreMadeListedAndMeasuredWithNamesInAnyScript) {
  TempDir tmp;
  const std::string deep = tmp.File("a" + kSo) + "\\b" + kChen + "\\c" + kGrin;
  EXPECT_TRUE(platform::MakeFolders(deep));
  EXPECT_TRUE(platform::MakeFolders(deep + "\\"));  // already there, with its separator
  // Looked at by the names the system has, in UTF-16 of their own.
  const std::wstring wide = ToUtf16(tmp.path()) + L"\\a\x30BD\\b\x9648\x4F1F\\c\xD83D\xDE00";
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  WriteAll(deep + "\\MIRUT01.DAT", std::string(9642, 'S'));
  WriteAll(deep + "\\" + kHangul + ".DAT", "");
  EXPECT_NE(::GetFileAttributesW((wide + L"\\\xD55C\xAE00.DAT").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(platform::MakeFolders(deep + "\\MIRUT01.DAT\\sub"));  // through a file
  EXPECT_FALSE(platform::MakeFolders(""));

  std::vector<std::string> names = platform::ListFolder(deep + "\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MIRUT01.DAT", kHangul + ".DAT"}));
  names = platform::ListFolder(tmp.path());
  EXPECT_EQ(names, (std::vector<std::string>{"a" + kSo}));
  EXPECT_TRUE(platform::ListFolder(tmp.File("missing")).empty());

  EXPECT_EQ(platform::RegularFileSize(deep + "\\MIRUT01.DAT"), 9642u);
  EXPECT_EQ(platform::RegularFileSize(deep + "\\" + kHangul + ".DAT"), 0u);
  EXPECT_EQ(platform::RegularFileSize(deep), std::nullopt);
  EXPECT_EQ(platform::RegularFileSize("NUL"), std::nullopt);
  EXPECT_EQ(platform::RegularFileSize(deep + "\\MIRUT02.DAT"), std::nullopt);
}

// Every name of one save gives one path, whatever case, relative form or separator it was
// written with; another file gives another.
TEST(UserFoldersWin32, CanonicalPathIsOneForEveryNameOfAFileRegardlessOfCase) {
  TempDir tmp;
  const std::string folder = tmp.File("Save" + kSo);
  ASSERT_TRUE(::CreateDirectoryW(ToUtf16(folder).c_str(), nullptr));
  WriteAll(folder + "\\Mirut01.dat", "one");
  WriteAll(folder + "\\Mirut02.dat", "two");
  const std::optional<std::string> canonical = platform::CanonicalPath(folder + "\\Mirut01.dat");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical->find("\\\\?\\"), std::string::npos);
  EXPECT_NE(canonical->find("\\SAVE" + kSo + "\\MIRUT01.DAT"), std::string::npos) << *canonical;

  wchar_t saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryW(MAX_PATH + 1, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryW(ToUtf16(tmp.path()).c_str()));
  const std::string others[] = {
      folder + "\\MIRUT01.DAT",    folder + "\\mirut01.dat",          folder + "/Mirut01.dat",
      folder + "\\.\\Mirut01.dat", folder + "\\..\\Save" + kSo + "\\Mirut01.dat",
      "Save" + kSo + "\\Mirut01.dat",
  };
  for (const std::string& name : others) EXPECT_EQ(platform::CanonicalPath(name), canonical) << name;
  ::SetCurrentDirectoryW(saved);

  EXPECT_NE(platform::CanonicalPath(folder + "\\Mirut02.dat"), canonical);
  EXPECT_EQ(platform::CanonicalPath(folder + "\\Mirut03.dat"), std::nullopt);
  EXPECT_EQ(platform::CanonicalPath("NUL"), std::nullopt);
}
