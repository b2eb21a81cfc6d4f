// The system's own open dialog, driven through its controls as a person would use it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "forms/ui_seam.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// What the probe saw and what it is to do, shared with its timer callback.
struct Probe {
  std::wstring folder;       // typed in first, which takes the dialog there
  std::wstring chosen;       // then typed in and accepted; empty: cancel instead
  std::vector<std::wstring> filters;
  std::vector<std::wstring> listed;
  // 0 until the dialog is first handled, 1 once the folder is typed in, 2 once the name is typed
  // in or the dialog is cancelled.
  int step = 0;
  // Counts only the timer calls that found the dialog, 50 ms apart.
  int ticks = 0;
};
// The timer callback has no parameter for data of ours, so it reaches the probe through this
// pointer, which RunDialog sets for the length of one dialog.
Probe* probe = nullptr;

// Looks only at the top-level windows of this thread, where the dialog runs. #32770 is the window
// class of system dialogs; returning FALSE ends the search at the first visible one.
HWND FindDialog() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM out) -> BOOL {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w)) {
          *reinterpret_cast<HWND*>(out) = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// EnumChildWindows also visits the children of children, which is needed because the file list is
// not a direct child of the dialog. The first window of the class wins; null if there is none.
HWND FindChild(HWND parent, const wchar_t* cls) {
  struct Search {
    const wchar_t* cls;
    HWND found;
  } s{cls, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        wchar_t name[64] = {};
        ::GetClassNameW(w, name, 64);
        if (std::wstring(name) == s->cls) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// The OK is posted, not sent, so the timer callback returns before the dialog acts on it. With a
// folder's name in the box, OK opens that folder and leaves the dialog up.
void TypeName(HWND dialog, const std::wstring& text) {
  HWND field = ::GetDlgItem(dialog, cmb13);  // the name box of the explorer-style dialog
  if (!field) field = ::GetDlgItem(dialog, edt1);
  ::SetWindowTextW(field, text.c_str());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

std::vector<std::wstring> ListedNames(HWND dialog) {
  std::vector<std::wstring> names;
  HWND list = FindChild(dialog, L"SysListView32");
  if (!list) return names;
  const int n = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    wchar_t text[MAX_PATH] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    ::SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    names.emplace_back(text);
  }
  return names;
}

// Runs inside the dialog's own message loop.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  Probe& p = *probe;
  HWND dialog = FindDialog();
  if (!dialog) return;
  if (++p.ticks > 200) {  // 10 s: whatever went wrong, the test must end
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  if (p.step == 0) {
    HWND types = ::GetDlgItem(dialog, cmb1);
    const int n = static_cast<int>(::SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ::SendMessageW(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      p.filters.emplace_back(text);
    }
    if (p.chosen.empty()) {
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      p.step = 2;
      return;
    }
    TypeName(dialog, p.folder);
    p.step = 1;
  } else if (p.step == 1) {
    std::vector<std::wstring> names = ListedNames(dialog);
    // Three is the number of matching saves the test below puts in the folder. With fewer listed,
    // the step stays at 1 and the next tick looks again, until the tick limit cancels the dialog.
    if (names.size() < 3) return;  // the folder's entries may still be arriving
    p.listed = names;
    TypeName(dialog, p.chosen);
    p.step = 2;
  }
}

forms::OpenFileResult RunDialog(Probe& p) {
  probe = &p;
  // Without a window SetTimer ignores the id passed in and returns a new one, which KillTimer
  // needs. OpenFile blocks, and the dialog's message loop calls Tick meanwhile, so the probe must
  // be set before and cleared only after the timer is gone.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, Tick);
  const forms::OpenFileResult r =
      forms::Ui().OpenFile(nullptr, {QStringLiteral("セーブデータ（MIRUT*.DAT）|mirut*.dat"), QString()});
  ::KillTimer(nullptr, timer);
  probe = nullptr;
  return r;
}

}  // namespace

TEST(OpenSaveDialog, ShowsTheFilterOnceListsSavesWithoutRegardToCaseAndTakesTheTypedName) {
  test::TempDir dir;
  for (const char* name : {"MIRUT01.DAT", "mirut02.dat", "Mirut03.Dat", "notes.txt", "MIRUT04.BAK"})
    test::WriteAll(dir.File(name), "x");
  Probe p;
  p.folder = QString::fromStdString(dir.path()).toStdWString();
  p.chosen = L"mirut02.dat";
  const forms::OpenFileResult r = RunDialog(p);
  EXPECT_EQ(p.filters, std::vector<std::wstring>{L"セーブデータ（MIRUT*.DAT）"});
  // Sorted so that the dialog's own order does not matter. Capitals compare before small letters,
  // which puts Mirut03.Dat ahead of mirut02.dat.
  std::sort(p.listed.begin(), p.listed.end());
  EXPECT_EQ(p.listed, (std::vector<std::wstring>{L"MIRUT01.DAT", L"Mirut03.Dat", L"mirut02.dat"}));
  EXPECT_TRUE(r.accepted);
  EXPECT_EQ(r.fileName, QString::fromStdString(dir.File("mirut02.dat")));
}

TEST(OpenSaveDialog, CancelChoosesNothing) {
  Probe p;
  const forms::OpenFileResult r = RunDialog(p);
  // With no chosen name Tick cancels in its first step and sets 2; the cancel at the tick limit
  // leaves the step as it was.
  EXPECT_EQ(p.step, 2) << "the dialog was never seen";
  EXPECT_FALSE(r.accepted);
}
