// Ｈｅｌｐ, Ａｂｏｕｔ．．． and 戻る in both editors: the help file beside the program, the About
// box as a modal child of the editor, and the placement the editor leaves under its own key.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <string>
#include <type_traits>

#include "about/Aboutman.h"
#include "editors/Unit2.h"
#include "editors/Unit3.h"
#include "forms/application.h"
#include "platform/regstore.h"
#include "support/editor_window.h"
#include "support/restore.h"

using namespace mirut;

namespace {

template <class Form>
class EditorButtons : public ::testing::Test {
 protected:
  // The key each editor's placement is kept under.
  static const char* Key() {
    return std::is_same_v<Form, editors::TForm2> ? "SOFTWARE\\QEV\\MIRUT_E\\UNIT2" : "SOFTWARE\\QEV\\MIRUT_E\\UNIT3";
  }
};
TYPED_TEST_SUITE(EditorButtons, test::Editors, test::EditorName);

// The program's path with ".HLP" in place of its own extension, if it has one.
TYPED_TEST(EditorButtons, TheHelpFileIsTheProgramsPathWithTheExtensionHlp) {
  test::IsolatedHome home;
  const struct {
    const char* program;
    const char* help;
  } cases[] = {
      {"/opt/game/bin/mirut_e", "/opt/game/bin/mirut_e.HLP"},
      {"/opt/game/bin/mirut_e.exe", "/opt/game/bin/mirut_e.HLP"},
      {"C:\\GAME\\TOOLS\\MIRUT_E.EXE", "C:\\GAME\\TOOLS\\MIRUT_E.HLP"},
      {"/opt/game.v2/mirut_e", "/opt/game.v2/mirut_e.HLP"},
      {"/opt/game.v2/mirut_e.tar.gz", "/opt/game.v2/mirut_e.tar.HLP"},
  };
  const test::Restore exeName(forms::Application->ExeName);
  const test::Restore helpFile(forms::Application->HelpFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    forms::Application->ExeName = QString::fromUtf8(c.program);
    forms::Application->HelpFile.clear();
    { TypeParam editor(nullptr); }
    EXPECT_EQ(forms::Application->HelpFile, QString::fromUtf8(c.help));
  }
}

TYPED_TEST(EditorButtons, HelpAboutAndBack) {
  test::EditorWindow<TypeParam> e;
  // No help file lies beside the program the tests pretend to be.
  EXPECT_EQ(forms::Application->HelpFile, "/opt/game/bin/mirut_e.HLP");
  e.Click(e.form.Button4);
  EXPECT_EQ(e.ui.helps.size(), 0u);
  ASSERT_EQ(e.ui.messages.size(), 1u);
  EXPECT_EQ(e.ui.messages[0].icon, forms::MsgIcon::Warning);

  const QString helpFile = QString::fromStdString(e.dir.File("mirut_e.HLP"));
  test::WriteAll(helpFile.toStdString(), "<html><body><a name=\"context-1\"></a></body></html>");
  {
    const test::Restore saved(forms::Application->HelpFile);
    forms::Application->HelpFile = helpFile;
    e.Click(e.form.Button4);
  }
  ASSERT_EQ(e.ui.helps.size(), 1u);
  EXPECT_EQ(e.ui.helps[0].file, helpFile);
  EXPECT_EQ(e.ui.helps[0].context, 1);

  bool about = false;
  test::WhenModal([&](QWidget* w) {
    about = w == about::frmAboutMan && w->parentWidget() == &e.form && w->windowModality() == Qt::ApplicationModal;
    static_cast<forms::TForm*>(w)->Close();
  });
  e.Click(e.form.Button5);
  EXPECT_TRUE(about);
  EXPECT_EQ(about::frmAboutMan, nullptr);

  e.Click(e.form.Button6);
  EXPECT_FALSE(e.form.isVisible());
  // Closing saved the window's placement under its own key.
  platform::Registry store;
  ASSERT_TRUE(store.OpenKey(TestFixture::Key(), false));
  EXPECT_EQ(store.ReadInteger("Width"), e.form.Width());
}

}  // namespace
