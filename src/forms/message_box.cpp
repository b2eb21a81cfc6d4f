#include "forms/message_box.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>
#include <algorithm>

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
    : QMessageBox(ToQt(r.icon), r.caption, r.text, QMessageBox::NoButton, parent),
      label_(findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
  setTextFormat(Qt::PlainText);  // file names are shown as they are, never as markup
  std::vector<std::pair<QMessageBox::StandardButton, MsgAnswer>> standard;
  switch (r.buttons) {
    case MsgButtons::Ok: standard = {{QMessageBox::Ok, MsgAnswer::Ok}}; break;
    case MsgButtons::YesNo: standard = {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}}; break;
    case MsgButtons::YesNoCancel:
      standard = {{QMessageBox::Yes, MsgAnswer::Yes},
                  {QMessageBox::No, MsgAnswer::No},
                  {QMessageBox::Cancel, MsgAnswer::Cancel}};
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
  if (label_) label_->installEventFilter(this);
}

MsgAnswer MessageBox::Answer() const {
  for (const Choice& c : choices_) {
    if (clickedButton() == c.button) return c.answer;
  }
  return choices_.back().answer;
}

bool MessageBox::event(QEvent* event) {
  if (event->type() != QEvent::LayoutRequest) return QMessageBox::event(event);
  // A request that comes when nothing the fit depends on has changed is left alone: the window
  // system reports the size Qt gave the box before the fit, and sizing it again then would also
  // send it back to where that report places it (a corner of the screen).
  if (fitted_ && *fitted_ == FitInputs()) return QDialog::event(event);
  const bool result = QMessageBox::event(event);  // Qt sizes the box anew
  FitText();
  return result;
}

void MessageBox::showEvent(QShowEvent* event) {
  // The box is placed once, at the size it is fitted to below, not first at Qt's size as well:
  // under a window manager the first of two moves before the box is mapped can be the one kept.
  const bool place = !event->spontaneous() && !testAttribute(Qt::WA_Moved);
  if (place) setAttribute(Qt::WA_Moved);
  QMessageBox::showEvent(event);  // Qt's size
  FitText();
  if (place) {
    adjustPosition(parentWidget());
    KeepOnScreen();
    setAttribute(Qt::WA_Moved, false);  // placed, not moved by anyone
  }
}

MessageBox::Inputs MessageBox::FitInputs() const {
  const QScreen* screen = this->screen();
  return {screen ? screen->availableGeometry().width() - 2 * SideBorder() : 0, windowTitle(), text(),
          label_ ? label_->font() : font()};
}

void MessageBox::FitText() {
  QLayout* grid = layout();
  const QScreen* screen = this->screen();
  if (!label_ || !grid || !screen || !isVisible()) return;
  fitted_ = FitInputs();
  // Qt wraps the text only where a line is wider than its soft limit: a box it left unwrapped
  // holds every line already, and keeps its size.
  if (!label_->wordWrap()) return;

  label_->setMinimumSize(0, 0);
  label_->setWordWrap(false);
  grid->activate();
  const int natural = grid->totalMinimumSize().width();  // every line on a line of its own
  const int limit = std::max(1, fitted_->width);
  wrapsLongWords_ = natural > limit;
  int width = 0;
  if (!wrapsLongWords_) {
    width = std::clamp(this->width(), natural, limit);
  } else {
    // Only the label's own text document can be told to break a word, and the label keeps one
    // where its text can be selected.
    if (!label_->findChild<QTextDocument*>()) {
      setTextInteractionFlags(textInteractionFlags() | Qt::TextSelectableByMouse);
    }
    const int labelWidth = std::max(1, label_->minimumSizeHint().width() - (natural - limit));
    label_->setWordWrap(true);
    label_->setMinimumWidth(labelWidth);
    WrapLongWords();
    if (QTextDocument* doc = label_->findChild<QTextDocument*>()) {
      // Qt's label measures its height in a mode that lets a long word run out of it.
      const QMargins m = label_->contentsMargins();
      const int margins = 2 * label_->margin();
      doc->setTextWidth(labelWidth - m.left() - m.right() - margins);
      label_->setMinimumHeight(qCeil(doc->size().height()) + m.top() + m.bottom() + margins);
    }
    width = limit;
  }
  grid->activate();
  const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width) : grid->totalMinimumSize().height();
  setFixedSize(width, height);
  // What was changed here asks for a layout again, which would undo it through Qt's sizing.
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

void MessageBox::WrapLongWords() {
  QTextDocument* doc = label_->findChild<QTextDocument*>();
  if (!doc) return;
  // The label lays its text out anew after every resize, in a wrap mode of its own: that is done
  // first, then the mode changed.
  label_->heightForWidth(label_->width());
  QTextOption option = doc->defaultTextOption();
  if (option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere) return;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc->setDefaultTextOption(option);
}

bool MessageBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && wrapsLongWords_ && event->type() == QEvent::Paint) WrapLongWords();
  return QMessageBox::eventFilter(watched, event);
}

int MessageBox::SideBorder() const {
  // Where Qt reports no side borders (under Wine it sees the frame narrower than the window),
  // the classic dialog border's 3 pixels.
  constexpr int kLeast = 3;
  const int own = geometry().left() - frameGeometry().left();
  if (own > 0 || !parentWidget()) return std::max(kLeast, own);
  // Not framed yet by the window manager: the frame of the window it is shown over.
  const QWidget* over = parentWidget()->window();
  return std::max(kLeast, over->geometry().left() - over->frameGeometry().left());
}

void MessageBox::KeepOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect desk = screen->availableGeometry();
  const QRect client = geometry();
  const int side = SideBorder();
  const int least = desk.left() + side;
  const int x = std::clamp(client.left(), least, std::max(least, desk.right() + 1 - side - client.width()));
  if (x != client.left()) move(pos() + QPoint(x - client.left(), 0));
}

#ifndef Q_OS_WIN
void MessageBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    const QString separator = QStringLiteral("---------------------------\n");
    QString copied = separator + windowTitle() + u'\n' + separator + text() + u'\n' + separator;
    for (const QAbstractButton* b : buttons()) copied += b->text() + QStringLiteral("   ");
    copied += u'\n' + separator;
    QGuiApplication::clipboard()->setText(copied);
    return;
  }
  QMessageBox::keyPressEvent(event);
}
#endif

}  // namespace mirut::forms
