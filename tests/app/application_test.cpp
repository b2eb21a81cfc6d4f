// The application object: its title, and how message boxes, the exception report and help reach
// the person (here: the fake seam).
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "forms/application.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut::forms;
using mirut::test::FakeUi;

// The name is what follows the last slash or backslash, so dots in folder names do not count.
// "/opt/x.y/MiRuT.tar.gz" gives "MiRuT.tar.gz", is cut to "MiRuT" and ends as "Mirut": first
// letter upper case, the rest lower. ".hidden" has its first dot at the start, so nothing is left.
TEST(Application, TitleIsTheExecutableNameCutAtItsFirstDot) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"mirut_e", "Mirut_e"},
      {"/usr/local/bin/mirut_e", "Mirut_e"},
      {"C:\\GAME\\TOOLS\\MIRUT_E.EXE", "Mirut_e"},
      {"/opt/x.y/MiRuT.tar.gz", "Mirut"},
      {"/opt/.hidden", ""},
      {"m", "M"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TApplication::TitleFromExecutable(QString::fromUtf8(c.path)), QString::fromUtf8(c.title)) << c.path;
  }
  // Not a row of the table: this is the title the shared application object already carries, and
  // message boxes without a caption of their own fall back on it below.
  EXPECT_EQ(Application->Title, "Mirut_e");
}

TEST(Application, MessageBoxesCarryTextCaptionIconAndButtons) {
  FakeUi ui;
  // The scripted answer differs from the default passed to Ask, so a result of No can only have
  // come from the seam.
  ui.answers = {MsgAnswer::No};
  EXPECT_EQ(Application->Ask("作業を終了しますか？", "終了", MsgIcon::Question, YesNo::Yes), YesNo::No);
  Application->Tell("w", "c", MsgIcon::Warning);
  Application->Tell("i", "c", MsgIcon::Information);
  ShowMessage("データを書き換えました。");
  // Exceptions carry the core's texts, in the system's narrow encoding.
  Application->ShowException(std::runtime_error("'abc' は整数ではありません"));

  // One entry for each call above, in call order. The assertion ends the test here if one is
  // lacking, since the indexes below would then run past the end.
  ASSERT_EQ(ui.messages.size(), 5u);
  EXPECT_EQ(ui.messages[0].icon, MsgIcon::Question);
  EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(ui.messages[0].defaultAnswer, MsgAnswer::Yes);
  EXPECT_EQ(ui.messages[0].caption, "終了");
  EXPECT_EQ(ui.messages[1].icon, MsgIcon::Warning);
  EXPECT_EQ(ui.messages[1].buttons, MsgButtons::Ok);
  EXPECT_EQ(ui.messages[1].defaultAnswer, MsgAnswer::Ok);
  EXPECT_EQ(ui.messages[2].icon, MsgIcon::Information);
  // ShowMessage is given only a text, so its box has no icon and takes the application's title as
  // caption.
  EXPECT_EQ(ui.messages[3].icon, MsgIcon::None);
  EXPECT_EQ(ui.messages[3].caption, "Mirut_e");
  EXPECT_EQ(ui.messages[3].text, "データを書き換えました。");
  EXPECT_EQ(ui.messages[4].icon, MsgIcon::Stop);
  EXPECT_EQ(ui.messages[4].caption, "Mirut_e");
  // The report ends the exception's text with a full stop that what() did not have.
  EXPECT_EQ(ui.messages[4].text, "'abc' は整数ではありません.");
}

// A question's default reaches the box as its button, and the seam's answer comes back as the
// question's: one that is no button of it (a fake's mistake) counts as the last button's.
TEST(Application, AQuestionsDefaultAndAnswerAreItsOwnButtons) {
  FakeUi ui;
  const struct {
    YesNo byDefault;
    // shownDefault is what the box must be told, answer is what the fake returns, and asked is
    // what Ask must make of it. In the fourth row Cancel is no button of a Yes/No box, so it
    // becomes No, the last one.
    MsgAnswer shownDefault, answer;
    YesNo asked;
  } twos[] = {
      {YesNo::Yes, MsgAnswer::Yes, MsgAnswer::Yes, YesNo::Yes},
      {YesNo::No, MsgAnswer::No, MsgAnswer::Yes, YesNo::Yes},
      {YesNo::Yes, MsgAnswer::Yes, MsgAnswer::No, YesNo::No},
      {YesNo::Yes, MsgAnswer::Yes, MsgAnswer::Cancel, YesNo::No},
      {YesNo::Yes, MsgAnswer::Yes, MsgAnswer::Ok, YesNo::No},
  };
  for (const auto& c : twos) {
    // One fake serves all rows, so the record is emptied for entry 0 to be this row's box.
    ui.messages.clear();
    ui.answers = {c.answer};
    EXPECT_EQ(Application->Ask("?", "c", MsgIcon::Question, c.byDefault), c.asked);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].defaultAnswer, c.shownDefault);
  }
  const struct {
    YesNoCancel byDefault;
    MsgAnswer shownDefault, answer;
    YesNoCancel asked;
  } threes[] = {
      {YesNoCancel::Yes, MsgAnswer::Yes, MsgAnswer::No, YesNoCancel::No},
      {YesNoCancel::No, MsgAnswer::No, MsgAnswer::Yes, YesNoCancel::Yes},
      {YesNoCancel::Cancel, MsgAnswer::Cancel, MsgAnswer::Cancel, YesNoCancel::Cancel},
      {YesNoCancel::Cancel, MsgAnswer::Cancel, MsgAnswer::Ok, YesNoCancel::Cancel},
  };
  for (const auto& c : threes) {
    ui.messages.clear();
    ui.answers = {c.answer};
    // The type of the default picks the kind of question: a YesNoCancel brings three buttons and
    // an answer of the same type. The list replaces their labels, in button order.
    EXPECT_EQ(Application->Ask("?", "c", MsgIcon::Warning, c.byDefault, {"a", "b", "c"}), c.asked);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ui.messages[0].defaultAnswer, c.shownDefault);
    EXPECT_EQ(ui.messages[0].buttonTexts, QStringList({"a", "b", "c"}));
  }
}

TEST(Application, HelpOpensAnExistingFileAndSaysSoWhenItIsMissing) {
  FakeUi ui;
  mirut::test::TempDir dir;
  const QString saved = Application->HelpFile;
  // The folder is new and empty, so the name is valid but no such file exists until WriteAll below
  // creates it.
  Application->HelpFile = QString::fromStdString(dir.File("MIRUT_E.HLP"));
  Application->HelpContext(1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_TRUE(ui.messages[0].text.contains("MIRUT_E.HLP"));
  EXPECT_TRUE(ui.helps.empty());

  mirut::test::WriteAll(dir.File("MIRUT_E.HLP"), "<html><body>help</body></html>");
  Application->HelpContext(1);
  // Exactly one request: the earlier call, made while the file was missing, must have left none
  // behind.
  ASSERT_EQ(ui.helps.size(), 1u);
  EXPECT_EQ(ui.helps[0].file, Application->HelpFile);
  EXPECT_EQ(ui.helps[0].context, 1);
  Application->HelpFile = saved;
}

TEST(Application, PicturesAreBuiltIn) {
  // Paths starting with ":/" name Qt resources inside the program, so no file on disk is needed. A
  // picture that is absent or cannot be decoded loads as a null image.
  for (const char* name : {":/aboutback.bmp", ":/aboutimage.bmp"}) {
    EXPECT_FALSE(QImage(QString::fromLatin1(name)).isNull()) << name;
  }
  EXPECT_EQ(QImage(":/aboutback.bmp").size(), QSize(300, 200));
}

TEST(Application, StandardButtonsSpeakJapanese) {
  QMessageBox box;
  // Only part of the label is compared, as a standard button's text may also carry a shortcut
  // letter.
  EXPECT_TRUE(box.addButton(QMessageBox::Yes)->text().contains("はい"));
  EXPECT_TRUE(box.addButton(QMessageBox::No)->text().contains("いいえ"));
}

TEST(Application, AnExceptionFromAHandlerIsReportedAndTheProgramGoesOn) {
  FakeUi ui;
  QPushButton button("x");
  int clicks = 0;
  // Handle takes the place of a plain connect. An exception must not travel through Qt's signal
  // delivery, so it has to be caught around the handler and turned into a report.
  Handle(&button, &QPushButton::clicked, &button, [&] {
    ++clicks;
    throw std::runtime_error("'Top' の設定に失敗しました");
  });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  // The second click shows that the connection and the button outlive the first exception: two
  // clicks counted, two reports made.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[1].text, "'Top' の設定に失敗しました.");
  EXPECT_EQ(ui.messages[1].icon, MsgIcon::Stop);
}

// The last resort, for an event handler that is not guarded itself.
TEST(Application, AnExceptionEscapingAnEventIsReported) {
  // Throws straight from event(), where no Handle stands in between. Other event types keep
  // QObject's normal treatment, so only the event sent below fails.
  struct Thrower : QObject {
    bool event(QEvent* e) override {
      if (e->type() == QEvent::User) throw std::runtime_error("escaped");
      return QObject::event(e);
    }
  } thrower;
  FakeUi ui;
  QEvent event(QEvent::User);
  // sendEvent delivers through the application's notify, so the exception is stopped before it
  // gets back to this caller, who sees false, as for an event nobody handled.
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "escaped.");
}
