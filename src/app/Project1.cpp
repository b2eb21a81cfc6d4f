#include "app/Project1.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include "app/Unit1.h"
#include "forms/application.h"
#include "forms/first_paint.h"
#include "platform/file_access.h"
#include "platform/instance_guard.h"

// The pictures live in a static library, whose resource table must be asked for by name.
static void InitResources() { Q_INIT_RESOURCE(resources); }

namespace mirut::app {
namespace {
constexpr const char* kGuardName = "AppMutex";
}  // namespace

// The sizes title bars, task bars and window switchers show, not the 256-pixel art of the
// desktop entry: on X the icon goes to the server in every size it has. Each is read as the PNG
// it is, by Qt's own reader: asked to find the format, or given one, a reader loads every image
// plugin to ask whether it claims the file, and on Windows a name without a suffix has it parse
// its whole MIME database.
QIcon WindowIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    QImageReader png(QStringLiteral(":/MAINICON/%1.png").arg(size), "png");
    png.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(png.read()));
  }
  return icon;
}

void LoadResources() { InitResources(); }

int RunApplication() {
  if (platform::OpenGuard(kGuardName)) {
    forms::ShowMessage(QStringLiteral("すでに起動しています"));
    return 0;
  }
  try {
    // Losing a simultaneous start to another copy is the same as finding it running.
    if (!platform::CreateGuard(kGuardName)) {
      forms::ShowMessage(QStringLiteral("すでに起動しています"));
      return 0;
    }
    struct Destroy {
      ~Destroy() {
        if (forms::Application) forms::Application->MainForm = nullptr;
        delete Form1;
        Form1 = nullptr;
      }
    } destroy;
    Form1 = new TForm1();
    forms::Application->MainForm = Form1;
    forms::ReportFirstPaintWhenAsked(Form1);
    Form1->Show();
    QApplication::exec();
  } catch (const std::exception& e) {
    forms::Application->ShowException(e);
  }
  return 0;
}

int WinMain(int argc, char** argv) {
  // A save larger than the user's file-size limit is a failed write, not the end of the program.
  platform::IgnoreFileSizeSignal();
  forms::GuardedQApplication qapp(argc, argv);
  LoadResources();
  QApplication::setWindowIcon(WindowIcon());
  QApplication::setQuitOnLastWindowClosed(false);  // the main menu's closing ends the program
  forms::SetUpJapaneseUi(qapp);
  forms::TApplication application(QCoreApplication::applicationFilePath());
  forms::Application = &application;
  const int result = RunApplication();
  forms::Application = nullptr;
  return result;
}

}  // namespace mirut::app
