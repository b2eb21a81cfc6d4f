// Leaving a field: the handler runs when the focus moves to another control of the window, once,
// and not when the window as a whole loses the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "forms/exit_watch.h"
#include "support/fake_ui.h"

using mirut::forms::OnExit;

namespace {

struct Window {
  QWidget window;
  QLineEdit* field = new QLineEdit(&window);
  QLineEdit* other = new QLineEdit(&window);
  QPushButton* button = new QPushButton("go", &window);
  int exits = 0;
  Window() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    layout->addWidget(button);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
  }
};

}  // namespace

TEST(ExitWatch, RunsOnceForTabAndForAClickOnAnotherControl) {
  Window w;
  OnExit(w.field, [&] { ++w.exits; });
  QTest::keyClick(w.field, Qt::Key_Tab);
  EXPECT_EQ(w.exits, 1);
  EXPECT_TRUE(w.other->hasFocus());
  w.field->setFocus();
  int clicked = 0;
  QObject::connect(w.button, &QPushButton::clicked, [&] {
    ++clicked;
    EXPECT_EQ(w.exits, 2) << "the field's check must run before the click acts";
  });
  QTest::mouseClick(w.button, Qt::LeftButton);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(w.exits, 2);
}

TEST(ExitWatch, WindowLosingTheFocusIsNotLeavingTheField) {
  Window w;
  OnExit(w.field, [&] { ++w.exits; });
  QWidget elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  QApplication::setActiveWindow(&w.window);
  EXPECT_EQ(w.exits, 0);
  EXPECT_TRUE(w.field->hasFocus());
}

TEST(ExitWatch, AHandlerThatMovesTheFocusDoesNotRunAgain) {
  Window w;
  OnExit(w.field, [&] {
    ++w.exits;
    w.field->setFocus();  // e.g. back to the field, then on elsewhere
    w.button->setFocus();
  });
  QTest::keyClick(w.field, Qt::Key_Tab);
  EXPECT_EQ(w.exits, 1);
}

// The message box that a check shows takes the release of the click that left the field.
TEST(ExitWatch, AButtonWhoseClickAMessageTookIsNotLeftPressed) {
  Window w;
  mirut::test::FakeUi ui;
  int clicked = 0;
  QObject::connect(w.button, &QPushButton::clicked, [&] { ++clicked; });
  OnExit(w.field, [&] {
    ++w.exits;
    QTest::mouseRelease(w.other, Qt::LeftButton);  // where the person's release went
  });
  QTest::mousePress(w.button, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(w.exits, 1);
  EXPECT_FALSE(w.button->isDown());
  EXPECT_EQ(clicked, 0);
}
