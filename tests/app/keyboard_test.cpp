// Keyboard use of the four windows: a focused push button answers Enter as it answers Space, and
// once however long Enter is held; the About box closes on Esc, and pressing a page button leaves
// the focus where a person can see it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <map>
#include <vector>

#include "about/Aboutman.h"
#include "app/Unit1.h"
#include "placement/placement.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "platform/regstore.h"
#include "support/editor_window.h"
#include "support/fake_ui.h"
#include "support/temp_dir.h"

using namespace mirut;

namespace {

// Counts the clicks of every push button of a window.
struct Clicks {
  QObject alive;  // the counting ends with the object
  std::map<QPushButton*, int> count;
  explicit Clicks(QWidget& window) {
    for (QPushButton* b : window.findChildren<QPushButton*>()) {
      count[b] = 0;
      QObject::connect(b, &QPushButton::clicked, &alive, [this, b] { ++count[b]; });
    }
  }
  int Total() const {
    int n = 0;
    for (const auto& [b, c] : count) n += c;
    return n;
  }
};

void ShowActive(QWidget& window) {
  window.show();
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Focuses each button in turn and presses the key on it: that button, and only it, is clicked.
void PressEach(QWidget& window, const std::vector<QPushButton*>& buttons, Qt::Key key) {
  Clicks clicks(window);
  for (QPushButton* b : buttons) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_TRUE(b->isEnabled());
    if (!window.isActiveWindow()) ShowActive(window);  // a modal window it opened has closed
    b->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(b->hasFocus());
    const int before = clicks.Total();
    QTest::keyClick(b, key);
    EXPECT_EQ(clicks.count[b], 1);
    EXPECT_EQ(clicks.Total(), before + 1);
  }
}

// Enter held down on whatever has the focus: the press, then the auto-repeated release and
// press pairs the keyboard sends while it is held, then the release.
void HoldEnter(int repeats) {
  const auto send = [](QEvent::Type type, bool autoRepeat) {
    QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), autoRepeat);
    QApplication::sendEvent(QApplication::focusWidget(), &event);
  };
  send(QEvent::KeyPress, false);
  for (int i = 0; i < repeats; ++i) {
    send(QEvent::KeyRelease, true);
    send(QEvent::KeyPress, true);
  }
  send(QEvent::KeyRelease, false);
}

template <typename Form>
void EnterOnEveryButtonOfAnEditor(const std::vector<QPushButton* Form::*>& order) {
  test::EditorWindow<Form> s;
  Form& form = s.form;
  s.ui.files.push_back(QString::fromStdString(s.save));
  form.Button1->click();  // everything enabled
  ASSERT_TRUE(form.Button3->isEnabled());

  // Enter in a field presses no button: the window has no default button.
  Clicks none(form);
  QLineEdit* field = form.template findChild<QLineEdit*>(QStringLiteral("Edit1"));
  field->setFocus(Qt::TabFocusReason);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(none.Total(), 0);

  s.ui.files.push_back(QString::fromStdString(s.save));  // for ファイル読み込み
  test::WhenModal([](QWidget* w) { static_cast<forms::TForm*>(w)->Close(); });  // for Ａｂｏｕｔ．．．
  std::vector<QPushButton*> buttons;
  for (QPushButton* Form::*b : order) buttons.push_back(form.*b);
  PressEach(form, buttons, Qt::Key_Return);
  EXPECT_EQ(about::frmAboutMan, nullptr);
  EXPECT_TRUE(s.ui.Texts().contains(test::kWritten));

  PressEach(form, {form.Button6}, Qt::Key_Enter);  // the keypad's Enter; 戻る closes the window
  EXPECT_FALSE(form.isVisible());
}

}  // namespace

TEST(Keyboard, EnterPressesTheFocusedButtonOfTheMainMenu) {
  test::IsolatedHome home;
  test::FakeUi ui;
  ui.answers = {forms::MsgAnswer::Ok, forms::MsgAnswer::No};
  app::TForm1 form;
  form.Show();
  ShowActive(form);
  PressEach(form, {form.Button1, form.Button2}, Qt::Key_Return);
  EXPECT_EQ(ui.Texts(), (QStringList{"どれかを選択してください！", "作業を終了しますか？"}));
  EXPECT_TRUE(form.isVisible());
}

TEST(Keyboard, EnterPressesTheFocusedButtonOfTheStatusEditor) {
  using F = editors::TForm2;
  EnterOnEveryButtonOfAnEditor<F>({&F::Button1, &F::Button2, &F::Button3, &F::Button4, &F::Button5});
}

TEST(Keyboard, EnterPressesTheFocusedButtonOfTheItemEditor) {
  using F = editors::TForm3;
  EnterOnEveryButtonOfAnEditor<F>({&F::Button1, &F::Button2, &F::Button3, &F::Button4, &F::Button5, &F::Button8,
                                   &F::Button9, &F::Button10, &F::Button7});
}

// Held down, Enter presses the button once: the message box it brings up is answered and the
// file is not written a second time, over a .BAK that would then hold the edited data.
TEST(Keyboard, AHeldEnterWritesTheFileOnce) {
  test::EditorWindow<editors::TForm2> s;
  s.Load();
  s.Edit(1)->setText(QStringLiteral("7"));
  s.form.Button3->setFocus(Qt::TabFocusReason);
  Clicks clicks(s.form);
  HoldEnter(3);
  EXPECT_EQ(clicks.count[s.form.Button3], 1);
  EXPECT_EQ(clicks.Total(), 1);
  EXPECT_EQ(s.ui.messages.size(), 1u);
  EXPECT_EQ(s.ui.Texts().value(0), test::kWritten);
  EXPECT_EQ(test::ByteDifferences(s.original, s.Backup()), "");
  EXPECT_NE(s.OnDisk(), s.original);
}

// A page button hands the focus on to the next one: a held Enter must not go on to press that.
TEST(Keyboard, AHeldEnterOnAPageButtonMovesOnePage) {
  test::EditorWindow<editors::TForm3> s;
  s.Load();
  s.form.Button8->setFocus(Qt::TabFocusReason);
  Clicks clicks(s.form);
  HoldEnter(3);
  EXPECT_EQ(clicks.Total(), 1);
  EXPECT_EQ(s.PagesShown(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(QApplication::focusWidget(), s.form.Button9);
  EXPECT_TRUE(s.form.Button9->isEnabled());
}

// Enter on OK and Esc anywhere close the box, and both save its placement as OK does.
TEST(Keyboard, TheAboutBoxClosesOnEnterOnOkAndOnEsc) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    test::IsolatedHome home;
    test::FakeUi ui;
    about::TfrmAboutMan box(nullptr);
    box.Show();
    ShowActive(box);
    box.Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box.Button1, key);
    EXPECT_FALSE(box.isVisible()) << key;
    platform::Registry reg;
    EXPECT_TRUE(reg.OpenKey(placement::kAboutKey, false)) << key;
  }
}

// Space on a page button disables that button; the focus goes on to the next page button, not
// to a field (whose leaving would check a value the person never entered) and not to nothing.
TEST(Keyboard, APageButtonPassesTheFocusToTheNextPageButton) {
  std::string bytes = test::SaveBytes();
  bytes[4800] = static_cast<char>(150);  // out of range in the first field of ＩＴＥＭ１
  test::EditorWindow<editors::TForm3> s(bytes);
  editors::TForm3& form = s.form;
  s.ui.files.push_back(QString::fromStdString(s.save));
  form.Button1->click();
  const struct {
    QPushButton* pressed;
    QPushButton* focused;
  } steps[] = {
      {form.Button8, form.Button9}, {form.Button9, form.Button10}, {form.Button10, form.Button7},
      {form.Button7, form.Button8}, {form.Button8, form.Button9},
  };
  form.Button8->setFocus(Qt::TabFocusReason);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pressed->text().toStdString());
    EXPECT_TRUE(step.pressed->hasFocus());
    QTest::keyClick(step.pressed, Qt::Key_Space);
    EXPECT_FALSE(step.pressed->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), step.focused);
    EXPECT_TRUE(step.focused->isVisible() && step.focused->isEnabled());
  }
  EXPECT_TRUE(s.ui.messages.empty()) << s.ui.Texts().join("\n").toStdString();
  EXPECT_EQ(form.Edit17->text(), "150");
}
