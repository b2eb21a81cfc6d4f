#include "forms/message_box.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPushButton>
#include <utility>

namespace mirut::forms {
namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::Stop: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageBox::MessageBox(QWidget* parent, const MessageRequest& r)
    : QMessageBox(ToQt(r.icon), r.caption, r.text, QMessageBox::NoButton, parent) {
  setTextFormat(Qt::PlainText);  // file names are shown as they are, never as markup
  std::vector<std::pair<QMessageBox::StandardButton, int>> standard;
  switch (r.buttons) {
    case MsgButtons::Ok: standard = {{QMessageBox::Ok, IDOK}}; break;
    case MsgButtons::YesNo: standard = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MsgButtons::YesNoCancel:
      standard = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
  }
  for (std::size_t i = 0; i < standard.size(); ++i) {
    QPushButton* b = addButton(standard[i].first);
    if (i < static_cast<std::size_t>(r.buttonTexts.size())) {
      b->setText(r.buttonTexts[static_cast<qsizetype>(i)]);
      b->setIcon(QIcon());  // the standard button's picture says はい, いいえ or キャンセル
    }
    choices_.push_back({b, standard[i].second});
    if (standard[i].second == r.defaultAnswer) setDefaultButton(b);
  }
  // The last button is the one that does least: No, Cancel.
  setEscapeButton(choices_.back().button);
}

int MessageBox::Answer() const {
  for (const Choice& c : choices_) {
    if (clickedButton() == c.button) return c.answer;
  }
  return choices_.back().answer;
}

}  // namespace mirut::forms
