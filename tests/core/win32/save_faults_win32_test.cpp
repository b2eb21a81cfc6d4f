// Faults around a write on Windows: deep folders named in code page 932, where a path has up to
// twice as many bytes as characters; devices and pipes given as the save.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "platform/file_access.h"
#include "platform/native_text.h"
#include "support/image.h"
#include "support/temp_dir.h"
#include "support/win32_files.h"

using mirut::TQevBackUpFile;
using mirut::TQevFileDump;
using mirut::platform::NativeText;
using mirut::test::ExpectCodePage932;
using mirut::test::Fill;
using mirut::test::ImageBytes;
using mirut::test::Names;
using mirut::test::PatternBytes;
using mirut::test::ReadAll;
using mirut::test::TempDir;
using mirut::test::WriteAll;

namespace {

std::string CannotOpen(const std::string& name) {
  return NativeText("ﾌｧｲﾙ ") + name + NativeText(" は開けません");
}
std::string CannotCreate(const std::string& name) {
  return NativeText("ﾌｧｲﾙ ") + name + NativeText(" を作成できません");
}

// Double-byte characters of code page 932, several with '\' as their trail byte: ソ表能ア.
std::string Cp932Text(std::size_t bytes) {
  static const char kChars[] = "\x83\x5C\x95\x5C\x94\x5C\x83\x41";
  std::string text(bytes % 2, 'x');
  for (std::size_t i = 0; text.size() < bytes; i = (i + 2) % 8) text.append(kChars + i, 2);
  return text;
}

// The longest start of text of at most limit bytes that ends between two characters: what a
// file name API hands back when it cuts a name to fit a buffer of limit bytes.
std::string CutToBytes(const std::string& text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + (::IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1);
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

// A folder whose full path has exactly the given number of bytes, inside a folder of its own, and
// the unrelated file that a temp name cut to MAX_PATH bytes would have named, if that lands on a
// name a file can have.
struct DeepFolder {
  std::string parent, folder, cutName;

  DeepFolder(const TempDir& tmp, std::size_t bytes) {
    parent = tmp.File(Cp932Text(80));
    folder = parent + "\\" + Cp932Text(bytes - parent.size() - 1);
    EXPECT_TRUE(::CreateDirectoryA(parent.c_str(), nullptr));
    EXPECT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_EQ(folder.size(), bytes);
    // What is known of a temp name before its unique part: the folder and "\mir".
    const std::string cut = CutToBytes(folder + "\\mir0000.tmp", MAX_PATH);
    const bool inFolderName = cut.size() > parent.size() + 1 && cut.size() < folder.size();
    const bool inTempName = cut.size() > folder.size() + 1 && cut.size() <= folder.size() + 4;
    if (inFolderName || inTempName) cutName = cut;
  }
};

}  // namespace

// A temp name that came back cut short from the system named another file: the write then
// failed and left an empty temp file, or, when that file existed, emptied it and moved it over
// the save. Whatever the length in bytes, the temp names stay whole and inside the save's folder.
TEST(DeepFoldersWin32, TempNamesStayWholeAndNothingBesideIsTouched) {
  ExpectCodePage932();
  const struct {
    const char* what;
    std::size_t bytes;
  } cases[] = {
      {"well below MAX_PATH bytes", 240},
      {"a temp name passes MAX_PATH bytes in its unique part", 250},
      {"a cut temp name is \"mi\" beside the save", 257},
      {"a cut temp name is \"m\" beside the save", 258},
      {"a cut temp name is the folder itself", 259},
      {"the folder alone has MAX_PATH bytes", 260},
      {"a cut temp name is a file beside the folder", 261},
      {"a cut temp name is a shorter file beside the folder", 266},
      {"the length the fault was first seen with", 273},
      {"a folder of 280 bytes", 280},
  };
  const std::string old = PatternBytes(9642);
  const std::string unrelated = "a file the program never wrote";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const DeepFolder deep(tmp, c.bytes);
    const std::string save = deep.folder + "\\MIRUT01.DAT";
    const std::string backup = deep.folder + "\\MIRUT01.BAK";
    WriteAll(save, old);
    if (!deep.cutName.empty()) WriteAll(deep.cutName, unrelated);
    const std::set<std::string> parentBefore = Names(deep.parent);
    const std::set<std::string> folderBefore = Names(deep.folder);

    TQevBackUpFile bk;
    bk.OrgFileName = save;
    EXPECT_TRUE(bk.DoBackUp()) << bk.ErrMsg;
    TQevFileDump image;
    Fill(image, std::string(9642, 'N'));
    image.FileName = save;
    EXPECT_TRUE(image.WriteFile()) << image.ErrMsg;
    EXPECT_TRUE(ReadAll(save) == std::string(9642, 'N'));
    EXPECT_TRUE(bk.DoRestore()) << bk.ErrMsg;
    EXPECT_TRUE(ReadAll(save) == old);
    EXPECT_TRUE(ReadAll(backup) == old);

    if (!deep.cutName.empty()) {
      EXPECT_EQ(ReadAll(deep.cutName), unrelated);
    }
    std::set<std::string> folderAfter = folderBefore;
    folderAfter.insert("MIRUT01.BAK");
    EXPECT_EQ(Names(deep.folder), folderAfter);
    EXPECT_EQ(Names(deep.parent), parentBefore);
  }
}

// Only a regular file is a save. A device swallows what is written and reads as nothing; a pipe
// blocks a reader until someone writes. Each is refused with the designed text before a byte
// goes to it, and nothing is copied to or from one.
TEST(OnlyRegularFilesWin32, DevicesAndPipesAreRefusedWithoutABytePassing) {
  const std::string pipe = "\\\\.\\pipe\\mirut_e-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const struct {
    const char* what;
    std::string name;
  } cases[] = {
      {"the null device", "NUL"},
      {"the null device by its device path", "\\\\.\\NUL"},
      {"the console", "CON"},
      {"a named pipe with a waiting server", pipe},
  };
  TempDir dir;
  const std::string save = dir.File("MIRUT01.DAT");
  WriteAll(save, "the save");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TQevFileDump image;
    Fill(image, "in memory");
    image.FileName = c.name;
    EXPECT_FALSE(image.ReadFile());
    EXPECT_EQ(image.ErrMsg, CannotOpen(c.name));
    EXPECT_EQ(ImageBytes(image), "in memory");
    EXPECT_FALSE(image.WriteFile());
    EXPECT_EQ(image.ErrMsg, CannotCreate(c.name));
    EXPECT_FALSE(mirut::platform::IsRegularFile(c.name));

    TQevBackUpFile from;
    from.OrgFileName = c.name;
    from.BackUpFileName = dir.File("MIRUT01.BAK");
    EXPECT_FALSE(from.DoBackUp());
    EXPECT_EQ(from.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
    TQevBackUpFile to;
    to.OrgFileName = save;
    to.BackUpFileName = c.name;
    EXPECT_FALSE(to.DoBackUp());
    EXPECT_EQ(to.ErrMsg, NativeText("バックアップ処理でエラーが発生しました。"));
  }
  DWORD waiting = 0;
  EXPECT_TRUE(::PeekNamedPipe(server, nullptr, 0, nullptr, &waiting, nullptr) ||
              ::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_PIPE_LISTENING);
  EXPECT_EQ(waiting, 0u) << "bytes reached the pipe";
  ::CloseHandle(server);
  EXPECT_EQ(ReadAll(save), "the save");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"MIRUT01.DAT"}));
}
