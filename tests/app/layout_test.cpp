// Every window holds its controls wholly inside, whatever faces and window frame the system
// gives: with none of the designed faces, or a title bar taller than the designer's, no control
// may be cut off.
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "about/Aboutman.h"
#include "app/Unit1.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/form.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

QString Describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void ExpectNothingCutOff(forms::TForm& window) {
  window.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(200);  // a frame the system adds after showing may still resize the window
  const QString frame = QStringLiteral("window %1, client %2")
                            .arg(Describe(window.frameGeometry()), Describe(window.geometry()));
  // The controls inside panels, pages and group boxes stand where designed within them; what the
  // frame takes away is the window's own client area.
  int checked = 0;
  for (QWidget* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (control->isWindow()) continue;
    ++checked;
    EXPECT_TRUE(window.rect().contains(control->geometry()))
        << control->objectName().toStdString() << " at " << Describe(control->geometry()).toStdString()
        << "; " << frame.toStdString();
  }
  EXPECT_GT(checked, 0);
  // No label's text is clipped, nor any label cut off by the control it stands in (the status
  // bar's panel is wider than its window by design).
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text().isEmpty() || qobject_cast<QStatusBar*>(label->parentWidget())) continue;
    const std::string name = label->objectName().toStdString();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << name;
    EXPECT_TRUE(label->parentWidget()->rect().contains(label->geometry())) << name;
  }
  window.Close();
}

}  // namespace

TEST(Layout, NoControlIsCutOffInAnyWindow) {
  test::IsolatedHome home;
  const std::function<std::unique_ptr<forms::TForm>()> windows[] = {
      [] { return std::make_unique<app::TForm1>(); },
      [] { return std::make_unique<editors::TForm2>(nullptr); },
      [] { return std::make_unique<editors::TForm3>(nullptr); },
      [] { return std::make_unique<about::TfrmAboutMan>(nullptr); },
  };
  for (const auto& make : windows) {
    std::unique_ptr<forms::TForm> window = make();
    SCOPED_TRACE(window->metaObject()->className());
    ExpectNothingCutOff(*window);
  }
}
