#include "forms/file_dialog.h"

#include <QWidget>
#include <string>
#include <vector>

#include <windows.h>
#include <commdlg.h>

namespace mirut::forms {
namespace {

// "description|pattern|…" becomes the common dialog's list of NUL-terminated pairs, ended by an
// empty string; the description alone is what the dialog shows for each entry.
std::wstring ToWin32Filter(const QString& filter) {
  std::wstring list;
  for (const QString& part : filter.split(u'|')) {
    list += part.toStdWString();
    list += L'\0';
  }
  list += L'\0';
  return list;
}

}  // namespace

OpenFileResult ShowOpenFileDialog(QWidget* parent, const OpenFileRequest& r) {
  const std::wstring filter = ToWin32Filter(r.filter);
  // Room for the longest path the system can give back.
  std::vector<wchar_t> name(32768, L'\0');
  const std::wstring initial = r.fileName.toStdWString();
  if (initial.size() < name.size()) std::copy(initial.begin(), initial.end(), name.begin());

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  // A name typed in need not exist: it is then reported as not found, or written as a new file.
  // The working folder stays where it was.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!::GetOpenFileNameW(&ofn)) return {};  // Cancel, or a dialog that could not be shown
  return {true, QString::fromWCharArray(name.data())};
}

}  // namespace mirut::forms
