// The real message box of a question with three answers, as a person meets it: the captions it
// was given, the default that Enter takes, Escape as the answer that does least, and each button
// giving its own answer.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "forms/application.h"
#include "forms/ui_seam.h"
#include "support/fake_ui.h"

using namespace mirut::forms;

namespace {

// The order carries meaning: index 0 is the Yes answer, 1 is No and 2 is Cancel. The click cases,
// the expected default and the call to Ask all rely on it.
const QStringList kTexts = {QStringLiteral("再読み込み"), QStringLiteral("上書き"), QStringLiteral("中止")};

// Compares the whole caption, so it finds only buttons whose text is exactly the one given; the
// result is null when none matches or the match is not a QPushButton.
QPushButton* Captioned(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons()) {
    if (b->text() == text) return qobject_cast<QPushButton*>(b);
  }
  return nullptr;
}

}  // namespace

TEST(MessageButtons, AQuestionWithThreeAnswersAsThePersonAnswersIt) {
  const struct {
    const char* how;
    // Runs while the question is open and has to end it, because Ask gives its answer only once
    // the box is done.
    std::function<void(QMessageBox*)> act;
    YesNoCancel answer;
  } cases[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, YesNoCancel::Cancel},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, YesNoCancel::Cancel},
      {"the first", [](QMessageBox* box) { QTest::mouseClick(Captioned(box, kTexts[0]), Qt::LeftButton); }, YesNoCancel::Yes},
      {"the second", [](QMessageBox* box) { QTest::mouseClick(Captioned(box, kTexts[1]), Qt::LeftButton); }, YesNoCancel::No},
      {"the third", [](QMessageBox* box) { QTest::mouseClick(Captioned(box, kTexts[2]), Qt::LeftButton); }, YesNoCancel::Cancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QStringList captions;
    QString defaultCaption, text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Set up before Ask, which blocks until the box is answered. The lambda fills the locals above
    // by reference, and they are checked after Ask has returned.
    mirut::test::WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) captions << b->text();
      if (box->defaultButton()) defaultCaption = box->defaultButton()->text();
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      // Comes last, since it dismisses the box and everything to be checked must have been read by
      // then.
      c.act(box);
    });
    const YesNoCancel answer = Application->Ask(QStringLiteral("書き込みますか？"), QStringLiteral("書き込み確認"),
                                                MsgIcon::Warning, YesNoCancel::Cancel, kTexts);
    EXPECT_EQ(answer, c.answer);
    // The order in which the box lists its buttons is not under test, so both lists are sorted; a
    // missing, extra or changed caption still fails.
    captions.sort();
    QStringList expected = kTexts;
    expected.sort();
    EXPECT_EQ(captions, expected);
    // Cancel was passed as the default, hence the third caption. Without a default button the
    // string stays empty and this fails.
    EXPECT_EQ(defaultCaption, kTexts[2]);
    EXPECT_EQ(text, QStringLiteral("書き込みますか？"));
    EXPECT_EQ(title, QStringLiteral("書き込み確認"));
    EXPECT_EQ(icon, QMessageBox::Warning);
  }
}

// Without captions of its own a question has the standard ones, and Yes/No keeps its default.
TEST(MessageButtons, StandardCaptionsWhereNoneAreGiven) {
  QStringList captions;
  mirut::test::WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return;
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(Application->Ask(QStringLiteral("?"), QStringLiteral("c"), MsgIcon::None, YesNo::No), YesNo::No);
  ASSERT_EQ(captions.size(), 2);
  // Looks for the word within the joined captions, so a caption may carry more, such as a shortcut
  // letter.
  EXPECT_TRUE(captions.join(u' ').contains(QStringLiteral("はい")));
  EXPECT_TRUE(captions.join(u' ').contains(QStringLiteral("いいえ")));
}
