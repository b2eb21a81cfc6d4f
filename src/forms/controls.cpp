#include "forms/controls.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QPaintEvent>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleFactory>

namespace mirut::forms {

QGroupBox* NewGroupBox(const QString& caption, QWidget* parent) {
  // Qt's classic style draws the frame the designer's way; it is one object for every box.
  static QStyle* const classic = QStyleFactory::create(QStringLiteral("Windows"));
  auto* box = new QGroupBox(caption, parent);
  if (classic) box->setStyle(classic);
  return box;
}

namespace {

// One frame of a bevel, drawn as the designer draws it: the top colour runs up the left edge
// and along the top short of the last pixel; the bottom colour takes the right edge and the
// bottom, corners at top-right and bottom-left included.
void Frame3D(QPainter& p, QRect& r, const QColor& top, const QColor& bottom) {
  const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  if (rt < l || b < t) return;
  p.fillRect(QRect(QPoint(l, t), QPoint(l, b - 1)), top);
  p.fillRect(QRect(QPoint(l, t), QPoint(rt - 1, t)), top);
  p.fillRect(QRect(QPoint(rt, t), QPoint(rt, b)), bottom);
  p.fillRect(QRect(QPoint(l, b), QPoint(rt, b)), bottom);
  r.adjust(1, 1, -1, -1);
}

}  // namespace

TPanel::TPanel(QWidget* parent, TPanelBevel outer, TPanelBevel inner)
    : QWidget(parent), BevelOuter(outer), BevelInner(inner) {}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor shadow = palette().color(QPalette::Dark);
  const QColor highlight = palette().color(QPalette::Light);
  QRect r = rect();
  for (TPanelBevel bevel : {BevelOuter, BevelInner}) {
    if (bevel == TPanelBevel::bvLowered) Frame3D(p, r, shadow, highlight);
    if (bevel == TPanelBevel::bvRaised) Frame3D(p, r, highlight, shadow);
  }
}

void TCanvas::SetBrushStyle(TBrushStyle style) {
  brush_ = style;
  bk_ = style == TBrushStyle::bsClear ? TBkMode::Transparent : TBkMode::Opaque;
}

void TCanvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  {
    QPainter p(&picture_);
    p.drawImage(dest, source, sourceRect);
  }
  owner_.update(dest);
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  if (text.isEmpty()) return;
  const QFontMetrics m(Font, &picture_);
  const QRect box(x, y, m.horizontalAdvance(text), m.height());
  {
    QPainter p(&picture_);
    if (bk_ == TBkMode::Opaque) p.fillRect(box, BrushColor);
    p.setFont(Font);
    p.setPen(FontColor);
    p.drawText(QPoint(x, y + m.ascent()), text);
  }
  // Italic and hinting may reach past the advance box; a little slack keeps them shown.
  owner_.update(box.adjusted(-m.height(), 0, m.height(), 0));
}

TImage::TImage(QWidget* parent) : QWidget(parent), canvas_(picture_, *this) {}

void TImage::SetPicture(const QImage& picture) {
  picture_ = picture;
  if (AutoSize && !picture_.isNull()) resize(picture_.size());
  UpdateOpacity();
  update();
}

TCanvas& TImage::Canvas() {
  if (picture_.isNull()) {
    picture_ = QImage(size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    UpdateOpacity();
  } else if (picture_.format() != QImage::Format_RGB32) {
    picture_.convertTo(QImage::Format_RGB32);  // palette pictures cannot be painted on
  }
  return canvas_;
}

void TImage::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.setClipRegion(event->region());
  p.drawImage(QPoint(0, 0), picture_);
}

void TImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  UpdateOpacity();
}

// A picture that covers the control hides what lies beneath, so a repaint of the control need
// not repaint its parent first.
void TImage::UpdateOpacity() {
  const bool covers = !picture_.isNull() && !picture_.hasAlphaChannel() && picture_.width() >= width() &&
                      picture_.height() >= height();
  setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

TRadioGroup::TRadioGroup(QWidget* parent, const QString& caption, const QStringList& items)
    : QWidget(parent), box_(NewGroupBox(caption, this)), group_(new QButtonGroup(this)) {
  group_->setExclusive(true);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], box_);
    group_->addButton(b, i);
    items_ << b;
  }
  setFocusProxy(items_.isEmpty() ? nullptr : items_.first());
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  if (index >= 0 && index < items_.size()) {
    static_cast<QRadioButton*>(items_[index])->setChecked(true);
  } else if (QAbstractButton* b = group_->checkedButton()) {
    group_->setExclusive(false);  // an exclusive group cannot otherwise go back to none
    b->setChecked(false);
    group_->setExclusive(true);
  }
}

QWidget* TRadioGroup::Item(int index) const { return items_.value(index); }

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

// Items share the height below the caption evenly, in one column, as the designer lays them out.
void TRadioGroup::Arrange() {
  box_->setGeometry(rect());
  if (items_.isEmpty()) return;
  const int text = QFontMetrics(font()).height();
  const int room = height() - text - 5;
  const int itemHeight = room / static_cast<int>(items_.size());
  const int top = text + 1 + (room % static_cast<int>(items_.size())) / 2;
  for (int i = 0; i < items_.size(); ++i) {
    items_[i]->setGeometry(8, top + i * itemHeight, width() - 10, itemHeight);
  }
}

}  // namespace mirut::forms
