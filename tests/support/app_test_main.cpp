// UI tests run inside one Qt application on the offscreen platform, with the application object
// set up as the program sets it up.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/Project1.h"
#include "forms/application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
  ::testing::InitGoogleTest(&argc, argv);
  mirut::forms::GuardedQApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  mirut::app::LoadResources();
  mirut::forms::SetUpJapaneseUi(app);
  mirut::forms::TApplication application(QStringLiteral("/opt/game/bin/mirut_e"));
  mirut::forms::Application = &application;
  const int result = RUN_ALL_TESTS();
  mirut::forms::Application = nullptr;
  return result;
}
