#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class QTabBar;

namespace mirut::forms {

// The designer's tab control: ONE set of controls under a strip of tabs, not one page per tab.
// The controls are its children, placed relative to its own top-left, the strip included.
// Without tabs it is a plain framed panel.
class TTabControl : public QWidget {
  Q_OBJECT

 public:
  TTabControl(QWidget* parent, const QStringList& tabs);

  int TabIndex() const;
  // Selects a tab without telling OnChange, as the designer's property does.
  void SetTabIndex(int index);

  // The user selected another tab (by mouse or keyboard).
  std::function<void()> OnChange;

  QTabBar* Tabs() const { return tabs_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ArrangeTabs();
  int FrameTop() const;

  QTabBar* tabs_ = nullptr;
  bool setting_ = false;
};

}  // namespace mirut::forms
