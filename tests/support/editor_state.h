#pragma once

// Everything a person or a later write could tell of an editor window: the image and its name,
// the status bar, the name the dialog holds, and every named control's text, selection,
// visibility and enabling. Two states compare equal when nothing of it differs.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QWidget>
#include <map>
#include <ostream>
#include <string>

#include "editors/save_editor.h"
#include "support/image.h"

namespace mirut::test {

struct EditorState {
  std::string image, fileName, dialogName, status;
  std::map<std::string, std::string> controls;  // object name: what it shows

  bool operator==(const EditorState&) const = default;

  template <class Form>
  static EditorState Of(Form& form) {
    EditorState s;
    s.image = ImageBytes(form.QevFileDump1);
    s.fileName = form.QevFileDump1.FileName;
    s.dialogName = form.OpenDialog1.FileName.toStdString();
    s.status = form.StatusText().toStdString();
    for (QWidget* w : form.template findChildren<QWidget*>()) {
      QString name = w->objectName();
      // The status editor's tabs have no name of their own: they are its tab control's.
      if (name.isEmpty() && qobject_cast<QTabBar*>(w) && w->parentWidget()) name = w->parentWidget()->objectName() + "/tabs";
      if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
      std::string shown = std::string(w->isVisible() ? "shown" : "hidden") + (w->isEnabled() ? "" : " disabled");
      if (auto* e = qobject_cast<QLineEdit*>(w)) shown += " [" + e->text().toStdString() + "]";
      if (auto* c = qobject_cast<QComboBox*>(w)) shown += " #" + std::to_string(c->currentIndex());
      if (auto* t = qobject_cast<QTabBar*>(w)) shown += " tab " + std::to_string(t->currentIndex());
      s.controls[name.toStdString()] = shown;
    }
    return s;
  }
};

inline void PrintTo(const EditorState& s, std::ostream* os) {
  *os << "file " << s.fileName << ", dialog " << s.dialogName << ", status " << s.status << ", "
      << s.image.size() << " bytes;";
  for (const auto& [name, shown] : s.controls) *os << " " << name << ": " << shown << ";";
}

}  // namespace mirut::test
