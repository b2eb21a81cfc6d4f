#pragma once

#include <QFont>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "components/qevbkup.h"
#include "components/qevfileio.h"
#include "components/save_session.h"
#include "editors/field_rows.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/open_dialog.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QStatusBar;

namespace mirut::editors {

// One of a column of buttons, 40 apart: the window's member that holds it, its caption and its
// handler.
template <typename Form>
struct ButtonDesign {
  QPushButton* Form::*button;
  std::string_view caption;
  void (Form::*click)();
};

// The buttons both editors' columns begin with: the file, help, About and back.
template <typename Form>
inline constexpr ButtonDesign<Form> kFileButtons[] = {
    {&Form::Button1, "ファイル読み込み", &Form::Button1Click},
    {&Form::Button2, "クリアー", &Form::Button2Click},
    {&Form::Button3, "ファイル書き込み", &Form::Button3Click},
    {&Form::Button4, "Ｈｅｌｐ", &Form::Button4Click},
    {&Form::Button5, "Ａｂｏｕｔ．．．", &Form::Button5Click},
    {&Form::Button6, "戻る", &Form::Button6Click},
};

// What both editor windows share: the save image and the backup copier they own, the open
// dialog and the status bar, the rows of the layout they bind, and the work of loading (from the
// dialog or a file dropped on the window), writing back, help and About.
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
  TSaveEditor(QWidget* owner, const QRect& designedBounds, FieldBinder binder, std::vector<FieldDesign> design);

  // Makes a column from the top left of its first button, named ButtonN from the given number
  // on. A click takes the focus first, so the field being left is checked before it acts.
  template <typename Form, std::size_t N>
  void MakeButtons(const ButtonDesign<Form> (&buttons)[N], QPoint first, const QFont& font, int number = 1);
  // The Tab key goes from each of the controls to the next.
  void ChainTabOrder(const std::vector<QWidget*>& order);

  // "ファイル読み込み" up to the load: the dialog (Cancel changes nothing), then LoadFile. True
  // when the image now holds the chosen file.
  bool LoadChosenFile();
  // Loads name as "ファイル読み込み" does once it is chosen: a file too short to hold every field
  // or larger than any save is asked about first (No changes nothing); then the name into the
  // dialog, the status bar and the image, and ReadFile. A failure shows the image's message; true
  // when the image now holds the file.
  bool LoadFile(const QString& name);
  // What the window shows once a file is loaded: its fields and buttons, GetData.
  virtual void ShowLoaded() = 0;
  // "クリアー": the shown fields again from the image.
  virtual void Button2Click() = 0;
  // "ファイル書き込み": when the file on disk is no longer what was read (or last written), a
  // question first: read it again, write over it, or nothing. Then the .BAK of the chosen file
  // and its copy in the backup history, a question when the file exists and got no .BAK (No
  // writes nothing), then storeFields (SetData), then the write, its result in the plain message
  // dialog. A write that finds the file changed meanwhile (the game saved during a question)
  // writes nothing and asks the change question. A field that does not convert stops it before
  // the write; the error goes on to the standard report.
  void WriteBack(const std::function<void()>& storeFields);
  // "Ｈｅｌｐ": topic 1 of the help file.
  void ShowHelpTopic();
  // "Ａｂｏｕｔ．．．"
  void ShowAbout();

  void resizeEvent(QResizeEvent* event) override;
  // One file dropped on the window is loaded as "ファイル読み込み" would; several, or a folder, are
  // refused with a message; a drag of anything but local files is not taken.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

  // The fields and their labels; leaving a field checks its range (FieldRows::CheckLeft).
  FieldRows fields_;

 private:
  QPushButton* NewButton(int number, std::string_view caption, QPoint at, const QFont& font);
  void LoadDropped(const QStringList& files);
  // Asks about a change on disk before "ファイル書き込み" (none: no question), and reads the file
  // again when told to; true when the write is to go on.
  bool GoOnOverChange(DiskChange change);

  QLabel* panel_;
  QPushButton* loadButton_ = nullptr;  // "ファイル読み込み"
};

// The face of the editors' controls: "ＭＳ Ｐゴシック", 15 pixels, bold.
QFont ControlsFont();

template <typename Form, std::size_t N>
void TSaveEditor::MakeButtons(const ButtonDesign<Form> (&buttons)[N], QPoint first, const QFont& font, int number) {
  auto& form = static_cast<Form&>(*this);
  for (std::size_t i = 0; i < N; ++i) {
    const int step = 40 * static_cast<int>(i);
    QPushButton* b = NewButton(number + static_cast<int>(i), buttons[i].caption, first + QPoint(0, step), font);
    form.*buttons[i].button = b;
    forms::Handle(b, &QPushButton::clicked, this, [&form, click = buttons[i].click] { (form.*click)(); });
  }
}

}  // namespace mirut::editors
