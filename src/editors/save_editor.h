#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "forms/form.h"
#include "forms/open_dialog.h"

class QLabel;
class QLineEdit;
class QStatusBar;

namespace mirut::editors {

// What both editor windows share: the save image and the backup copier they own, the open
// dialog and the status bar, and the work of loading, writing back, help and About.
class TSaveEditor : public forms::TForm {
  Q_OBJECT

 public:
  // Owned by the window: they live and die with it.
  TQevFileDump QevFileDump1;
  TQevBackUpFile QevBackUpFile1;
  forms::TOpenDialog OpenDialog1;
  QStatusBar* StatusBar1;

  // The text of the status bar's one panel.
  QString StatusText() const;

 protected:
  TSaveEditor(QWidget* owner, const QRect& designedBounds);

  // "ファイル読み込み" up to the load: the dialog (Cancel changes nothing), the name into the
  // status bar and the image, ReadFile. A failure shows the image's message; true when the image
  // now holds the chosen file.
  bool LoadChosenFile();
  // "ファイル書き込み": the .BAK of the chosen file and its copy in the backup history, a question
  // when the file exists and got no .BAK (No writes nothing), then storeFields (SetData), then
  // the write, its result in the plain message dialog. A field that does not convert stops it
  // before the write; the error goes on to the standard report.
  void WriteBack(const std::function<void()>& storeFields);
  // "Ｈｅｌｐ": topic 1 of the help file.
  void ShowHelpTopic();
  // "Ａｂｏｕｔ．．．"
  void ShowAbout();

  // Leaving a field checks that its value lies within 0 ... max; outside, the message says so
  // and the field becomes "0". A text that is not an integer is reported and kept.
  static void CheckRange(QLineEdit* field, std::int32_t max);

  // The field-text rule: decimal text of the value (4-byte fields signed), and back.
  static void ShowValue(QLineEdit* field, std::uint32_t value);
  static std::int32_t ValueOf(const QLineEdit* field);

  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* panel_;
};

// A text of the layout table (UTF-8 in the source on every platform, unlike the core's strings).
inline QString LayoutText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// An edit field as the editors design them: one line, the given font, initially "0".
QLineEdit* NewEdit(QWidget* parent, const QRect& bounds, const QFont& font);

}  // namespace mirut::editors
