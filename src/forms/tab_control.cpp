#include "forms/tab_control.h"

#include <QEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

#include "forms/application.h"

namespace mirut::forms {
namespace {

// Tabs as wide as their text and a little padding, as the designer sizes them; Qt's own
// styles pad them so much that the four character tabs would overflow the control.
class CompactTabStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_TabBarTabHSpace: return 12;
      case PM_TabBarTabVSpace: return 6;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

constexpr int kStripMargin = 2;

}  // namespace

TTabControl::TTabControl(QWidget* parent, const QStringList& tabs) : QWidget(parent) {
  if (tabs.isEmpty()) return;
  tabs_ = new QTabBar(this);
  auto* tabStyle = new CompactTabStyle;
  tabStyle->setParent(tabs_);
  tabs_->setStyle(tabStyle);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(false);
  tabs_->setElideMode(Qt::ElideNone);
  // A click on a tab takes the focus first, so the field being left is checked before the
  // tab changes.
  tabs_->setFocusPolicy(Qt::StrongFocus);
  for (const QString& t : tabs) tabs_->addTab(t);
  // The wheel would change the tab without moving the focus, so no field would be checked first;
  // the designer's tab control does not react to it either.
  tabs_->installEventFilter(this);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int) {
    if (setting_ || !OnChange) return;
    Guarded(OnChange);
  });
}

bool TTabControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_ && event->type() == QEvent::Wheel) return true;
  return QWidget::eventFilter(watched, event);
}

int TTabControl::TabIndex() const { return tabs_ ? tabs_->currentIndex() : -1; }

void TTabControl::SetTabIndex(int index) {
  if (!tabs_) return;
  setting_ = true;
  tabs_->setCurrentIndex(index);
  setting_ = false;
}

int TTabControl::FrameTop() const {
  if (!tabs_) return 0;
  return tabs_->geometry().bottom() + 1 - style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
}

void TTabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeTabs();
}

void TTabControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) ArrangeTabs();
}

void TTabControl::ArrangeTabs() {
  if (!tabs_) return;
  // Set, not inherited: a platform theme may give tab bars a font of their own.
  tabs_->setFont(font());
  const QSize hint = tabs_->sizeHint();
  tabs_->setGeometry(kStripMargin, kStripMargin, std::min(hint.width(), width() - 2 * kStripMargin),
                     hint.height());
  update();
}

void TTabControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.rect = QRect(0, FrameTop(), width(), height() - FrameTop());
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  frame.shape = QTabBar::RoundedNorth;
  if (tabs_) {
    frame.tabBarSize = tabs_->size();
    frame.tabBarRect = tabs_->geometry();
    frame.selectedTabRect = tabs_->tabRect(tabs_->currentIndex()).translated(tabs_->pos());
  }
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

}  // namespace mirut::forms
