// The user's folders on Windows: where the program keeps its data, folders made and listed with
// names in code page 932, and the one path that names a file whatever name it was given by.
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

using mirut::test::TempDir;
using mirut::test::WriteAll;
namespace platform = mirut::platform;

namespace {

// "ソ", whose trail byte is '\', at the end of a folder's name.
const std::string kSo = "\x83\x5C";

// Sets LOCALAPPDATA for the object's lifetime; the old value comes back afterwards.
class LocalAppData {
 public:
  explicit LocalAppData(const std::string& value) {
    if (const char* old = std::getenv("LOCALAPPDATA")) old_ = old;
    _putenv_s("LOCALAPPDATA", value.c_str());  // an empty value removes it
  }
  ~LocalAppData() { _putenv_s("LOCALAPPDATA", old_ ? old_->c_str() : ""); }
  LocalAppData(const LocalAppData&) = delete;
  LocalAppData& operator=(const LocalAppData&) = delete;

 private:
  std::optional<std::string> old_;
};

std::string ShellFolder() {
  char folder[MAX_PATH] = {};
  EXPECT_EQ(::SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder),
            S_OK);
  return folder;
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

TEST(UserFoldersWin32, FoldersAreMadeListedAndMeasuredWithCp932Names) {
  TempDir tmp;
  const std::string deep = tmp.File("a" + kSo) + "\\b" + kSo + "\\c" + kSo;
  EXPECT_TRUE(platform::MakeFolders(deep));
  EXPECT_TRUE(platform::MakeFolders(deep + "\\"));  // already there, with its separator
  EXPECT_EQ(::GetFileAttributesA(deep.c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  WriteAll(deep + "\\MIRUT01.DAT", std::string(9642, 'S'));
  WriteAll(deep + "\\" + kSo + ".DAT", "");
  EXPECT_FALSE(platform::MakeFolders(deep + "\\MIRUT01.DAT\\sub"));  // through a file
  EXPECT_FALSE(platform::MakeFolders(""));

  std::vector<std::string> names = platform::ListFolder(deep + "\\");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"MIRUT01.DAT", kSo + ".DAT"}));
  names = platform::ListFolder(tmp.path());
  EXPECT_EQ(names, (std::vector<std::string>{"a" + kSo}));
  EXPECT_TRUE(platform::ListFolder(tmp.File("missing")).empty());

  EXPECT_EQ(platform::RegularFileSize(deep + "\\MIRUT01.DAT"), 9642u);
  EXPECT_EQ(platform::RegularFileSize(deep + "\\" + kSo + ".DAT"), 0u);
  EXPECT_EQ(platform::RegularFileSize(deep), std::nullopt);
  EXPECT_EQ(platform::RegularFileSize("NUL"), std::nullopt);
  EXPECT_EQ(platform::RegularFileSize(deep + "\\MIRUT02.DAT"), std::nullopt);
}

// Every name of one save gives one path, whatever case, relative form or separator it was
// written with; another file gives another.
TEST(UserFoldersWin32, CanonicalPathIsOneForEveryNameOfAFileRegardlessOfCase) {
  TempDir tmp;
  const std::string folder = tmp.File("Save" + kSo);
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  WriteAll(folder + "\\Mirut01.dat", "one");
  WriteAll(folder + "\\Mirut02.dat", "two");
  const std::optional<std::string> canonical = platform::CanonicalPath(folder + "\\Mirut01.dat");
  ASSERT_TRUE(canonical);
  EXPECT_EQ(canonical->find("\\\\?\\"), std::string::npos);
  EXPECT_NE(canonical->find("\\SAVE" + kSo + "\\MIRUT01.DAT"), std::string::npos) << *canonical;

  char saved[MAX_PATH + 1] = {};
  ASSERT_NE(::GetCurrentDirectoryA(sizeof saved, saved), 0u);
  ASSERT_TRUE(::SetCurrentDirectoryA(tmp.path().c_str()));
  const std::string others[] = {
      folder + "\\MIRUT01.DAT",    folder + "\\mirut01.dat",          folder + "/Mirut01.dat",
      folder + "\\.\\Mirut01.dat", folder + "\\..\\Save" + kSo + "\\Mirut01.dat",
      "Save" + kSo + "\\Mirut01.dat",
  };
  for (const std::string& name : others) EXPECT_EQ(platform::CanonicalPath(name), canonical) << name;
  ::SetCurrentDirectoryA(saved);

  EXPECT_NE(platform::CanonicalPath(folder + "\\Mirut02.dat"), canonical);
  EXPECT_EQ(platform::CanonicalPath(folder + "\\Mirut03.dat"), std::nullopt);
  EXPECT_EQ(platform::CanonicalPath("NUL"), std::nullopt);
}
